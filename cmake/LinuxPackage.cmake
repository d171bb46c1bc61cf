# The Debian package of the Linux programs:
#   cmake --build --preset linux --target package   ->  build/linux/dorvane_<version>_amd64.deb
# It holds what `cmake --install` puts under /usr, and the package's own documents. Its
# dependencies are read from the programs by dpkg-shlibdeps (Debian's dpkg-dev).
include(GNUInstallDirs)

set(DORVANE_MAINTAINER "Dorvane developers <dorvane@dorvane.example>")

# The changelog and copyright file that every Debian package carries in its documentation
# directory.
execute_process(COMMAND date -u -R -d ${DORVANE_RELEASE_DATE}
                OUTPUT_VARIABLE DORVANE_RELEASE_TIME OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9 -n -c ${PROJECT_BINARY_DIR}/packaging/changelog > ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog
  COMMENT "Compressing the package's changelog"
  VERBATIM)
add_custom_target(dorvane_package_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Directories as Debian's policy wants them, whatever the umask of the one who builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT ${DORVANE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${DORVANE_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "install and remove add-on file sets in the FA directory")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
Dorvane copies the files of an add-on file set (a lib) into the
installation directory of the game FA and records every file it put there
in dorvane.dat, so that it can remove exactly those files again. A game
file that a lib replaces is kept in dorvane.bak and put back when the lib
is uninstalled.

The package holds the desktop program (Qt 6), which does this with a
window, and dorvane-cli, which does the same from a terminal or a script.]=])
include(CPack)
