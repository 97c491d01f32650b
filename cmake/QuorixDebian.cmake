# Debian packages with CPack, `cpack -G DEB` in a build tree configured for
# /usr, whose directories are then Debian's (QuorixInstall.cmake):
#   quorix         the programs and their manual pages
#   libquorix-dev  the headers, the static libraries of both widths, the CMake
#                  package and the pkg-config files
# Each package is its install component with the Debian files of its own
# beside it, in a component that only the package installs: the copyright
# file (LICENSE in Debian's machine-readable form), changelog.gz and the
# lintian overrides of what the package is by design.
set(QUORIX_DEBIAN_MAINTAINER "QUORIX developers <quorix@users.noreply.invalid>")

# The directories below the prefix that Debian's layout needs (the packages
# install into /usr whatever the tree's prefix); a tree configured otherwise
# makes no package.
set(quorix_debian_layout
  CMAKE_INSTALL_BINDIR=bin
  CMAKE_INSTALL_INCLUDEDIR=include
  CMAKE_INSTALL_LIBDIR=lib/x86_64-linux-gnu
  CMAKE_INSTALL_MANDIR=share/man
  QUORIX_INSTALL_DOCDIR=share/doc/quorix)
if(32 IN_LIST QUORIX_WIDTHS)
  list(APPEND quorix_debian_layout QUORIX_INSTALL_LIBDIR32=lib/i386-linux-gnu)
endif()
set(quorix_layout_faults "")
foreach(entry IN LISTS quorix_debian_layout)
  string(REPLACE "=" ";" entry ${entry})
  list(GET entry 0 dir)
  list(GET entry 1 wanted)
  if(NOT ${dir} STREQUAL wanted)
    list(APPEND quorix_layout_faults "${dir} is ${${dir}}, not ${wanted}")
  endif()
endforeach()
list(JOIN quorix_layout_faults "; " quorix_layout_faults)

# The Debian files of each package.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE quorix_licence)
if(NOT quorix_licence MATCHES "Copyright \\(c\\) ([0-9]+), ([^\n]+)\n\n(Redistribution.*)$")
  message(FATAL_ERROR "LICENSE: no \"Copyright (c) YEAR, HOLDER\" line before the licence text")
endif()
set(quorix_copyright "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
# The licence text as a field's continuation lines: each line indented by
# one blank, an empty line as " .".
string(REGEX REPLACE "\n+$" "" quorix_licence_text "${CMAKE_MATCH_3}")
string(REPLACE "\n" "\n " quorix_licence_text " ${quorix_licence_text}")
string(REPLACE "\n \n" "\n .\n" quorix_licence_text "${quorix_licence_text}")
string(TIMESTAMP quorix_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)

function(quorix_debian_files package component)
  set(dir ${PROJECT_BINARY_DIR}/debian/${package})
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/debian/copyright.in ${dir}/copyright @ONLY)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/debian/changelog.in ${dir}/changelog @ONLY)
  quorix_gzip(${dir}/changelog.gz ${dir}/changelog)
  install(FILES ${dir}/copyright ${dir}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(FILES ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/debian/${package}.lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${package}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
endfunction()

set(CPACK_COMPONENTS_ALL development development_debian)
quorix_debian_files(libquorix-dev development_debian)
set(CPACK_COMPONENT_DEVELOPMENT_GROUP libquorix-dev)
set(CPACK_COMPONENT_DEVELOPMENT_DEBIAN_GROUP libquorix-dev)
set(CPACK_DEBIAN_LIBQUORIX-DEV_PACKAGE_NAME libquorix-dev)
set(CPACK_DEBIAN_LIBQUORIX-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBQUORIX-DEV_DESCRIPTION "x86 processor identification library: development files
QUORIX identifies the x86 processor it runs on through the CPUID
instruction: a snapshot class that executes CPUID once for every leaf
and answers every later question from its records (registers, any bit
field, vendor and brand, the MMX, SSE and AVX levels as the hardware
reports them and as the operating system lets a program use them),
direct query functions with a C interface, and a catalogue of named
CPUID fields with their descriptions. No heap allocation, no exceptions,
no threads.

This package holds the headers, the static libraries for 64-bit and
32-bit (-m32) programs, the CMake package (find_package(Quorix)) and the
pkg-config files quorix-query, quorix-direct and quorix-leaf.
")

if(QUORIX_INSTALLED_PROGRAMS)
  list(APPEND CPACK_COMPONENTS_ALL programs programs_debian)
  quorix_debian_files(quorix programs_debian)
  set(CPACK_COMPONENT_PROGRAMS_GROUP quorix)
  set(CPACK_COMPONENT_PROGRAMS_DEBIAN_GROUP quorix)
  set(CPACK_DEBIAN_QUORIX_PACKAGE_NAME quorix)
  set(CPACK_DEBIAN_QUORIX_PACKAGE_SECTION utils)
  set(quorix_program_text "")
  if(TARGET quorix)
    set(quorix_program_text "
 - quorix: the processor in brief for a person (identity, x86-64 level,
   instruction sets by family and why a set is not usable), as text or
   JSON, and checks whether named instruction sets are usable, also for
   a recorded dump.")
  endif()
  set(CPACK_DEBIAN_QUORIX_DESCRIPTION "x86 processor identification programs
QUORIX identifies the x86 processor it runs on through the CPUID
instruction. Its report programs, static and each built as a 32-bit and
as a 64-bit program (the name ending in 64):
 - testquorix: a summary of the processor (vendor, brand, largest
   leaves, the MMX, SSE and AVX levels as the hardware reports them and
   as the operating system lets a program use them, single features),
   then every CPUID record decoded field by field;
 - testquorixc: a short summary through the direct CPUID queries;
 - quorixreplay: the testquorix report of a processor recorded in a
   saved CPUID dump (testquorix's own report, cpuid -r, InstLatx64).${quorix_program_text}
")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorix)
set(CPACK_PACKAGE_VENDOR "The QUORIX developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's description starts with its own synopsis: CPack puts the
# project's summary before it, unless the summary is CPack's default.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUORIX_DEBIAN_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SOURCE quorix)
# cpack reads this file before each package: a tree not laid out as Debian
# lays out /usr makes none.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/debian/CPackProjectConfig.cmake)
file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} CONTENT [[
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT "@quorix_layout_faults@" STREQUAL "")
  message(FATAL_ERROR "The Debian packages need a tree configured for Debian's directories "
    "below /usr (@quorix_layout_faults@). Configure it with -DCMAKE_INSTALL_PREFIX=/usr: "
    "cmake -S @PROJECT_SOURCE_DIR@ -B @PROJECT_BINARY_DIR@ -DCMAKE_INSTALL_PREFIX=/usr")
endif()
]] @ONLY)
include(CPack)
