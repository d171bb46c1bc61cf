# The archive that ships the Windows programs, dorvane.exe and dorvane-cli.exe, side by side:
#   cmake --build --preset win32 --target package   ->  build/win32/dorvane-<version>-win32.zip
install(TARGETS dorvane dorvane-cli RUNTIME DESTINATION .)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(DORVANE_PACKAGE_SYSTEM win64)
else()
  set(DORVANE_PACKAGE_SYSTEM win32)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME dorvane)
set(CPACK_PACKAGE_VENDOR dorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_PACKAGE_FILE_NAME dorvane-${PROJECT_VERSION}-${DORVANE_PACKAGE_SYSTEM})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
# Only the programs: nothing of the build's tests or libraries.
set(CPACK_STRIP_FILES ON)
include(CPack)
