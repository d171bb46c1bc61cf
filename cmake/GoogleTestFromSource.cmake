# A cross build cannot link the machine's own GoogleTest, so it builds Debian's copy of its sources
# with the cross compiler and names the targets as find_package(GTest) would.
set(DORVANE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for a cross build")
if(NOT EXISTS ${DORVANE_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${DORVANE_GOOGLETEST_SOURCE} (Debian package googletest)")
endif()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
# GoogleTest takes the Windows threads API on Windows; winpthreads is not needed for it.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)

add_subdirectory(${DORVANE_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

foreach(library gtest gtest_main gmock gmock_main)
  # Built with its own warnings, not the project's.
  set_property(TARGET ${library} PROPERTY COMPILE_OPTIONS "")
  if(NOT TARGET GTest::${library})
    add_library(GTest::${library} ALIAS ${library})
  endif()
endforeach()
