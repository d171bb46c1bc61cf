# Fails unless a Windows program needs nothing but Windows itself: every DLL it imports is one of
# the system's, and it runs in the subsystem given.
#   cmake -DOBJDUMP=... -DPROGRAM=... -DSUBSYSTEM="Windows GUI" -P check_system_imports.cmake
cmake_minimum_required(VERSION 3.25)

set(system_dlls ADVAPI32.DLL COMCTL32.DLL GDI32.DLL KERNEL32.DLL MSVCRT.DLL SHELL32.DLL USER32.DLL)

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${PROGRAM}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
if(NOT imports)
  message(FATAL_ERROR "${PROGRAM}: no imports found, the check reads nothing")
endif()
foreach(import IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${import}")
  string(STRIP "${dll}" dll)
  string(TOUPPER "${dll}" dll)
  if(NOT dll IN_LIST system_dlls)
    message(FATAL_ERROR "${PROGRAM} needs ${dll}, which Windows does not bring")
  endif()
  message(STATUS "imports ${dll}")
endforeach()

if(NOT headers MATCHES "Subsystem[^\n]*\\(${SUBSYSTEM}\\)")
  message(FATAL_ERROR "${PROGRAM} is not a ${SUBSYSTEM} program")
endif()
