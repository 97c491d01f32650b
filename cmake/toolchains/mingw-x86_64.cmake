# 64-bit Windows build with MinGW-w64: testquorix64.exe, testquorixc64.exe, ...
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUORIX_MINGW_TRIPLE x86_64-w64-mingw32)
set(QUORIX_WIDTHS 64 CACHE STRING "Widths built in this tree" FORCE)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
