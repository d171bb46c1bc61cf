# 32-bit Windows, the system the program ships for.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(DORVANE_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
