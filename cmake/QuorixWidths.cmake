# Every library and program is built once per width: 32-bit (i686, without
# SSE code generation, so that the programs run on processors without it) and
# 64-bit. Targets carry the width as a suffix: quorix_query32, quorix_query64.

# A cross build for one width (the MinGW toolchain files) presets QUORIX_WIDTHS.
# Otherwise: 32 with QUORIX_BUILD_32, and 64 at top level or beneath a project
# that compiles 64-bit code. A project that includes QUORIX thus gets the
# width it links, and a 64-bit one the 32-bit libraries only on request.
if(NOT QUORIX_WIDTHS)
  set(QUORIX_WIDTHS "")
  if(QUORIX_BUILD_32)
    list(APPEND QUORIX_WIDTHS 32)
  endif()
  if(PROJECT_IS_TOP_LEVEL OR NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
    list(APPEND QUORIX_WIDTHS 64)
  endif()
  if(NOT QUORIX_WIDTHS)
    message(FATAL_ERROR "QUORIX_BUILD_32 is OFF, but the project compiles 32-bit code: "
      "QUORIX would build no library that it can link")
  endif()
endif()

# The 32-bit width needs a compiler that compiles and links with -m32 (on
# Debian the multilib packages). Asked here, so that a missing one stops the
# configuration with a remedy instead of the build with a linker error.
if(32 IN_LIST QUORIX_WIDTHS)
  include(CheckCSourceCompiles)
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS -m32)
  set(CMAKE_REQUIRED_LINK_OPTIONS -m32)
  # The programs link statically, and need the static 32-bit C and C++
  # libraries too.
  if(QUORIX_BUILD_PROGRAMS AND NOT QUORIX_SANITIZE)
    list(APPEND CMAKE_REQUIRED_LINK_OPTIONS -static)
  endif()
  check_c_source_compiles("#include <stdio.h>
    int main(void) { return printf(\"%d\", (int)sizeof(void*)) < 0; }" QUORIX_M32_C_WORKS)
  check_cxx_source_compiles("#include <array>
    #include <cstdio>
    int main() { std::array<int, 1> a{4}; return std::printf(\"%d\", a[0]) < 0; }"
    QUORIX_M32_CXX_WORKS)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(NOT QUORIX_M32_C_WORKS OR NOT QUORIX_M32_CXX_WORKS)
    # Asked again at the next configuration, after the install.
    unset(QUORIX_M32_C_WORKS CACHE)
    unset(QUORIX_M32_CXX_WORKS CACHE)
    message(FATAL_ERROR "The 32-bit libraries and programs need a C and C++ compiler that "
      "compiles and links with -m32, and ${CMAKE_CXX_COMPILER} does not "
      "(CMakeFiles/CMakeError.log shows why). On Debian and Ubuntu install its 32-bit "
      "libraries: apt-get install g++-multilib. Or build the 64-bit width alone: "
      "configure with -DQUORIX_BUILD_32=OFF.")
  endif()
endif()

# Headers that the build writes (<quorix/quorix_version.h>), beside the
# sources' own include directories.
set(QUORIX_INCLUDE_BUILD_DIR ${PROJECT_BINARY_DIR}/include)

# Program names: the 32-bit program has no suffix, the 64-bit one ends in 64.
function(quorix_program_name out base width)
  if(width EQUAL 32)
    set(${out} ${base} PARENT_SCOPE)
  else()
    set(${out} ${base}64 PARENT_SCOPE)
  endif()
endfunction()

function(quorix_width_options target width)
  if(width EQUAL 32)
    target_compile_options(${target} PRIVATE -m32 -march=i686 -mno-sse -mno-mmx)
    target_link_options(${target} PRIVATE -m32)
  else()
    target_compile_options(${target} PRIVATE -m64)
    target_link_options(${target} PRIVATE -m64)
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
    $<$<BOOL:${QUORIX_WARNINGS_AS_ERRORS}>:-Werror>)
endfunction()

# quorix_library(<name> <width> [SEAM | PART] SOURCES ... [LINKS ...]). A SEAM
# is an implementation of the platform seam (platform/platform.h): an object
# library, so that its definitions reach the program wherever it stands on the
# link line. A PART is one folder's share of a larger library (the query
# library is the objects of several folders): an object library too, which
# declares what it calls with LINKS like any other.
function(quorix_library name width)
  cmake_parse_arguments(ARG "SEAM;PART" "" "SOURCES;LINKS" ${ARGN})
  if(ARG_SEAM OR ARG_PART)
    add_library(${name}${width} OBJECT ${ARG_SOURCES})
  else()
    add_library(${name}${width} STATIC ${ARG_SOURCES})
  endif()
  quorix_width_options(${name}${width} ${width})
  target_include_directories(${name}${width} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}> $<BUILD_INTERFACE:${QUORIX_INCLUDE_BUILD_DIR}>)
  foreach(dep IN LISTS ARG_LINKS)
    target_link_libraries(${name}${width} PUBLIC ${dep}${width})
  endforeach()
endfunction()

# quorix_program(<base> <width> SOURCES ... LINKS ...): a static console
# program, for a fast start and so that it runs under qemu-user anywhere.
# Nothing without QUORIX_BUILD_PROGRAMS.
function(quorix_program base width)
  if(NOT QUORIX_BUILD_PROGRAMS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  quorix_program_name(exe ${base} ${width})
  add_executable(${exe} ${ARG_SOURCES})
  quorix_width_options(${exe} ${width})
  if(NOT QUORIX_SANITIZE AND NOT QUORIX_SANITIZE_THREADS)  # their runtimes do not link statically
    target_link_options(${exe} PRIVATE -static)
  endif()
  foreach(dep IN LISTS ARG_LINKS)
    target_link_libraries(${exe} PRIVATE ${dep}${width})
  endforeach()
endfunction()
