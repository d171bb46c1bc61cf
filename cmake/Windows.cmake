# Windows programs built with mingw-w64 on Linux, and Wine to run them: CTest runs every test
# program through the wrapper `wine-run` in the build tree (see cmake/wine-run.sh.in).
if(NOT CMAKE_CROSSCOMPILING)
  return()
endif()

# The program's icon and manifest (ui/win32/dorvane.rc), for the program and the tests of its views.
enable_language(RC)

# mingw-w64's GCC 12 warns of overlapping copies inside std::string's operator+ that cannot
# happen, a known false alarm of that version that would bury real warnings.
add_compile_options(-Wno-restrict)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(DORVANE_WINE_ARCH win64)
  find_program(DORVANE_WINE_LOADER NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
  find_program(DORVANE_WINE_LOADER NAMES wine64)
else()
  set(DORVANE_WINE_ARCH win32)
  find_program(DORVANE_WINE_LOADER NAMES wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
  find_program(DORVANE_WINE_LOADER NAMES wine)
endif()
find_program(DORVANE_WINE_SERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(DORVANE_WINE_SERVER NAMES wineserver)

# Wine's own fonts, MS Sans Serif among them, which wine-run puts into its prefix.
find_path(DORVANE_WINE_FONTS marlett.ttf PATHS /usr/share/wine/fonts /usr/local/share/wine/fonts
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT DORVANE_WINE_FONTS)
  set(DORVANE_WINE_FONTS "")
endif()

if(DORVANE_WINE_LOADER AND DORVANE_WINE_SERVER)
  set(DORVANE_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine/prefix)
  set(DORVANE_WINE_DRIVES ${PROJECT_BINARY_DIR}/wine/drives)
  set(DORVANE_WINE_LOCALES ${PROJECT_BINARY_DIR}/wine/locales)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${PROJECT_BINARY_DIR}/wine-run @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                  WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run)
else()
  message(WARNING "Wine not found: the Windows programs build, but their tests cannot run here")
endif()

# Run by scripts/test-windows.sh to learn whether this machine executes the build's programs.
add_executable(wine_probe ${CMAKE_CURRENT_LIST_DIR}/wine_probe.cpp)

# A CTest entry for a test program under Wine. Each entry is a Wine process, so a program's cases
# run together in one; all of them share one wine server that the fixture starts and ends.
function(dorvane_wine_test name)
  get_property(fixture_made GLOBAL PROPERTY DORVANE_WINE_FIXTURE)
  if(NOT fixture_made)
    set_property(GLOBAL PROPERTY DORVANE_WINE_FIXTURE TRUE)
    add_test(NAME wine_server_start COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --start)
    add_test(NAME wine_server_stop COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --stop)
    set_tests_properties(wine_server_start PROPERTIES FIXTURES_SETUP wine_server)
    set_tests_properties(wine_server_stop PROPERTIES FIXTURES_CLEANUP wine_server)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_server)
endfunction()
