# Shared part of the MinGW-w64 cross builds: Windows console programs of one
# width per build tree. Set QUORIX_MINGW_TRIPLE and QUORIX_WIDTHS before
# including this file.
#
# The compiler is Debian's MinGW-w64 GCC; -DQUORIX_MINGW_COMPILER=clang builds
# with Clang for the same target, against the GCC cross tree's C++ library.
set(CMAKE_SYSTEM_NAME Windows)

set(QUORIX_MINGW_COMPILER gcc CACHE STRING "Compiler of the MinGW build: gcc or clang")
set_property(CACHE QUORIX_MINGW_COMPILER PROPERTY STRINGS gcc clang)

if(QUORIX_MINGW_COMPILER STREQUAL "clang")
  set(CMAKE_C_COMPILER clang)
  set(CMAKE_CXX_COMPILER clang++)
  set(CMAKE_C_COMPILER_TARGET ${QUORIX_MINGW_TRIPLE})
  set(CMAKE_CXX_COMPILER_TARGET ${QUORIX_MINGW_TRIPLE})
  # Clang finds the MinGW headers and libraries but not the C++ library of
  # Debian's GCC cross tree, whose directory is named like 12-win32.
  execute_process(COMMAND ${QUORIX_MINGW_TRIPLE}-gcc -print-libgcc-file-name
    OUTPUT_VARIABLE quorix_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE quorix_libgcc_result)
  if(NOT quorix_libgcc_result EQUAL 0)
    message(FATAL_ERROR "The Clang MinGW build needs ${QUORIX_MINGW_TRIPLE}-gcc for its C++ library")
  endif()
  get_filename_component(quorix_gcc_dir ${quorix_libgcc} DIRECTORY)
  set(quorix_cxx_include ${quorix_gcc_dir}/include/c++)
  set(CMAKE_CXX_FLAGS_INIT
    "-isystem ${quorix_cxx_include} -isystem ${quorix_cxx_include}/${QUORIX_MINGW_TRIPLE} -isystem ${quorix_cxx_include}/backward")
  # -B: GCC's own crtbegin.o and crtend.o, which register the 32-bit build's
  # DWARF unwind tables; MinGW's plain ones leave every C++ throw to terminate.
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-B${quorix_gcc_dir} -L${quorix_gcc_dir}")
elseif(QUORIX_MINGW_COMPILER STREQUAL "gcc")
  set(CMAKE_C_COMPILER ${QUORIX_MINGW_TRIPLE}-gcc)
  set(CMAKE_CXX_COMPILER ${QUORIX_MINGW_TRIPLE}-g++)
else()
  message(FATAL_ERROR "QUORIX_MINGW_COMPILER is gcc or clang, not '${QUORIX_MINGW_COMPILER}'")
endif()
set(CMAKE_RC_COMPILER ${QUORIX_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUORIX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The build runs its Windows programs (tests, try_run) under Wine.
find_program(QUORIX_WINE wine)
if(QUORIX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORIX_WINE})
endif()

# The unit tests under tests/ are built for Linux; the Windows checks are the
# project in tests/windows, which builds the programs of this tree itself.
set(QUORIX_BUILD_TESTS OFF CACHE BOOL "Build the tests")
