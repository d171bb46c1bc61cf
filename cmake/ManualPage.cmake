# dorvane_manual_page(<page source in roff> <section>): compresses the page at build time and
# installs it into the manual's section. Installed pages are compressed as far as gzip goes,
# without the name and time stamp that would make each build's file differ.
include(GNUInstallDirs)

function(dorvane_manual_page source section)
  get_filename_component(name ${source} NAME)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  add_custom_command(
    OUTPUT ${page}
    COMMAND gzip -9 -n -c ${source} > ${page}
    DEPENDS ${source}
    COMMENT "Compressing the manual page ${name}"
    VERBATIM)
  add_custom_target(manual_page_${name} ALL DEPENDS ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
