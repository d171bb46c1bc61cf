# Installs the build into a fresh prefix and checks that a Linux desktop finds the program there:
#   cmake -DBUILD_DIR=... -DPREFIX=... -P install_check.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(file bin/dorvane bin/dorvane-cli share/applications/dorvane.desktop share/icons/hicolor/32x32/apps/dorvane.png
             share/icons/hicolor/128x128/apps/dorvane.png share/metainfo/org.dorvane.dorvane.metainfo.xml
             share/man/man1/dorvane-cli.1.gz share/man/man1/dorvane.1.gz)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(READ ${PREFIX}/share/applications/dorvane.desktop entry)
foreach(line "Exec=dorvane" "Icon=dorvane" "Type=Application")
  string(FIND "${entry}" "\n${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop file lacks ${line}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
