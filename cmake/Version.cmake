# The project's version in a header that the programs and their Windows resources include
# (dorvane_version.h), so that `--version` and the version information agree.
set(DORVANE_COPYRIGHT "Copyright (C) 2026 the Dorvane developers")
foreach(part MAJOR MINOR PATCH)
  set(DORVANE_VERSION_${part} ${PROJECT_VERSION_${part}})
  if(DORVANE_VERSION_${part} STREQUAL "")
    set(DORVANE_VERSION_${part} 0)
  endif()
endforeach()
set(DORVANE_VERSION_QUAD "${DORVANE_VERSION_MAJOR}.${DORVANE_VERSION_MINOR}.${DORVANE_VERSION_PATCH}.0")
set(DORVANE_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${DORVANE_GENERATED_DIR}/dorvane_version.h @ONLY)
include_directories(${DORVANE_GENERATED_DIR})

# The application manifest of a Windows program, made from ui/win32/dorvane.manifest.in into
# the generated folder, where the program's resource script finds it.
function(dorvane_manifest program name description)
  set(DORVANE_MANIFEST_PROGRAM ${program})
  set(DORVANE_MANIFEST_NAME ${name})
  set(DORVANE_MANIFEST_DESCRIPTION ${description})
  configure_file(${PROJECT_SOURCE_DIR}/ui/win32/dorvane.manifest.in ${DORVANE_GENERATED_DIR}/${program}.manifest
                 @ONLY)
endfunction()
