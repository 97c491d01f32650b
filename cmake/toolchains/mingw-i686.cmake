# 32-bit Windows build with MinGW-w64: testquorix.exe, testquorixc.exe, ...
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUORIX_MINGW_TRIPLE i686-w64-mingw32)
set(QUORIX_WIDTHS 32 CACHE STRING "Widths built in this tree" FORCE)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
