# 64-bit Windows: the same sources, for running the tests under Wine where 32-bit code cannot run.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(DORVANE_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
