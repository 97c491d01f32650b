# Every library and program is built once per width: 32-bit (i686, without
# SSE code generation, so that the programs run on processors without it) and
# 64-bit. Targets carry the width as a suffix: quorix_query32, quorix_query64.

# A cross build for one width (the MinGW toolchain files) presets QUORIX_WIDTHS.
if(NOT QUORIX_WIDTHS)
  set(QUORIX_WIDTHS 64)
  if(QUORIX_BUILD_32)
    list(PREPEND QUORIX_WIDTHS 32)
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

# quorix_library(<name> <width> [SEAM] SOURCES ... [LINKS ...]). A SEAM is an
# implementation of the platform seam (query/platform.h): an object library,
# so that its definitions reach the program wherever it stands on the link line.
function(quorix_library name width)
  cmake_parse_arguments(ARG "SEAM" "" "SOURCES;LINKS" ${ARGN})
  if(ARG_SEAM)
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
