# The install rules (QUORIX_INSTALL): the public headers, the static
# libraries of each width, the CMake package and the pkg-config files
# (component development); the programs, their manual pages and the licence
# (component programs). Then the Debian packages (QuorixDebian).
#
# Installed layout, both widths from one build tree:
#   bin/                      testquorix, testquorixc, quorixreplay (32-bit),
#                             their 64-bit twins ending in 64, and quorix
#   include/quorix/           the public headers
#   <libdir>/                 64-bit libquorix_{query,direct,leaf,platform}.a
#   <libdir32>/               the same names, 32-bit
#   <libdir>[32]/pkgconfig/   quorix-query, quorix-direct, quorix-leaf
#   share/cmake/Quorix/       the CMake package, one for both widths
#   share/man/man1/           the manual pages, gzipped; a 64-bit name's page
#                             is a link to the page of the 32-bit name
#   share/doc/quorix/         LICENSE
# <libdir> is GNUInstallDirs' CMAKE_INSTALL_LIBDIR; <libdir32> is
# QUORIX_INSTALL_LIBDIR32. Both are chosen when the tree is configured, from
# CMAKE_INSTALL_PREFIX: for /usr on Debian lib/x86_64-linux-gnu and
# lib/i386-linux-gnu. `cmake --install --prefix` moves the whole layout and
# keeps them. The package lies where find_package looks in either width
# (Debian's CMake searches no lib32 and only its own triplet) and picks the
# libraries of the consumer's width.
if(NOT QUORIX_INSTALL)
  return()
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# quorix_gzip(<output> <input>): the build compresses <input> into <output>
# as Debian asks of manual pages and changelogs: best compression, neither
# name nor time stamp, so that the same input gives the same bytes.
function(quorix_gzip output input)
  find_program(QUORIX_GZIP gzip REQUIRED)
  add_custom_command(OUTPUT ${output}
    COMMAND ${QUORIX_GZIP} -9 -n -c ${input} > ${output}
    DEPENDS ${input})
  file(RELATIVE_PATH name ${PROJECT_BINARY_DIR} ${output})
  string(MAKE_C_IDENTIFIER ${name} id)
  add_custom_target(quorix_gzip_${id} ALL DEPENDS ${output})
endfunction()

foreach(w IN LISTS QUORIX_WIDTHS)
  # The real platform as an archive, for installed users: their link line
  # names it after the leaf query that calls it.
  add_library(quorix_platform_archive${w} STATIC $<TARGET_OBJECTS:quorix_platform${w}>)
  # An installed leaf query brings the real platform along.
  target_link_libraries(quorix_leaf${w} INTERFACE $<INSTALL_INTERFACE:Quorix::platform>)

  # The installed archives: one name in every width, each width in its own
  # directory.
  foreach(lib IN ITEMS query direct leaf platform)
    set(target quorix_${lib}${w})
    if(lib STREQUAL "platform")
      set(target quorix_platform_archive${w})
    endif()
    get_target_property(lib_dir ${target} BINARY_DIR)
    set_target_properties(${target} PROPERTIES
      OUTPUT_NAME quorix_${lib}
      ARCHIVE_OUTPUT_DIRECTORY ${lib_dir}/lib${w}
      EXPORT_NAME ${lib})
  endforeach()
endforeach()

# The 32-bit libraries beside the 64-bit ones: lib32 (Debian's multilib and
# what -m32 searches), lib beside lib64, the i386 triplet beside the x86-64
# one. A tree of one width installs into CMAKE_INSTALL_LIBDIR.
if(NOT 64 IN_LIST QUORIX_WIDTHS)
  set(quorix_libdir32_default ${CMAKE_INSTALL_LIBDIR})
elseif(CMAKE_INSTALL_LIBDIR STREQUAL "lib64")
  set(quorix_libdir32_default lib)
elseif(CMAKE_INSTALL_LIBDIR MATCHES "^(.*/)?x86_64-linux-gnu$")
  string(REPLACE "x86_64-linux-gnu" "i386-linux-gnu" quorix_libdir32_default ${CMAKE_INSTALL_LIBDIR})
else()
  set(quorix_libdir32_default lib32)
endif()
# Left at its default, the directory follows a new prefix as
# CMAKE_INSTALL_LIBDIR does.
if(DEFINED QUORIX_INSTALL_LIBDIR32 AND DEFINED QUORIX_LIBDIR32_LAST_DEFAULT
    AND QUORIX_INSTALL_LIBDIR32 STREQUAL QUORIX_LIBDIR32_LAST_DEFAULT)
  set_property(CACHE QUORIX_INSTALL_LIBDIR32 PROPERTY VALUE ${quorix_libdir32_default})
endif()
set(QUORIX_INSTALL_LIBDIR32 ${quorix_libdir32_default} CACHE STRING
  "Directory of the installed 32-bit libraries, relative to the prefix")
set(QUORIX_LIBDIR32_LAST_DEFAULT ${quorix_libdir32_default} CACHE INTERNAL
  "The default of QUORIX_INSTALL_LIBDIR32 at the last configuration")
set(QUORIX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_DATADIR}/cmake/Quorix CACHE STRING
  "Directory of the installed CMake package, relative to the prefix")
set(QUORIX_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/quorix CACHE STRING
  "Directory of the installed licence, relative to the prefix")

foreach(dir IN ITEMS CMAKE_INSTALL_BINDIR CMAKE_INSTALL_INCLUDEDIR CMAKE_INSTALL_LIBDIR
    CMAKE_INSTALL_MANDIR QUORIX_INSTALL_LIBDIR32 QUORIX_INSTALL_CMAKEDIR QUORIX_INSTALL_DOCDIR)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "${dir} is relative to the install prefix, not ${${dir}}")
  endif()
endforeach()

# `cmake --install --prefix /usr` keeps the directories of the configured
# prefix: say so where Debian's would differ.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT CMAKE_INSTALL_LIBDIR MATCHES "/${CMAKE_LIBRARY_ARCHITECTURE}$")
  set(quorix_libdirs ${CMAKE_INSTALL_LIBDIR} ${QUORIX_INSTALL_LIBDIR32})
  list(REMOVE_DUPLICATES quorix_libdirs)
  list(JOIN quorix_libdirs " and " quorix_libdirs)
  install(CODE "
    if(CMAKE_INSTALL_PREFIX MATCHES \"^/usr/?$\")
      message(WARNING \"This tree was configured for ${CMAKE_INSTALL_PREFIX}: below /usr too its \"
        \"libraries go to ${quorix_libdirs}. For Debian's directories, configure it with \"
        \"-DCMAKE_INSTALL_PREFIX=/usr.\")
    endif()" ALL_COMPONENTS)
endif()

install(FILES ${QUORIX_INCLUDE_FILES}
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quorix COMPONENT development)

# quorix_pkg_config(<name> <width> <libdir> DESCRIPTION .. [REQUIRES ..] LIBS ..)
# The file finds the prefix from where it lies, so that an install may move.
function(quorix_pkg_config name width libdir)
  cmake_parse_arguments(PC "" "DESCRIPTION" "REQUIRES;LIBS" ${ARGN})
  set(quorix_pc_name ${name})
  set(quorix_pc_description "${PC_DESCRIPTION} (${width}-bit)")
  list(JOIN PC_REQUIRES ", " quorix_pc_requires)
  list(TRANSFORM PC_LIBS PREPEND -l OUTPUT_VARIABLE pc_flags)
  list(JOIN pc_flags " " quorix_pc_libs)
  file(RELATIVE_PATH up /prefix/${libdir}/pkgconfig /prefix)
  string(REGEX REPLACE "/$" "" up ${up})
  set(quorix_pc_prefix "\${pcfiledir}/${up}")
  set(quorix_pc_libdir "\${prefix}/${libdir}")
  set(quorix_pc_includedir "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
  set(pc_file ${PROJECT_BINARY_DIR}/pkgconfig${width}/${name}.pc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/quorix.pc.in ${pc_file} @ONLY)
  install(FILES ${pc_file} DESTINATION ${libdir}/pkgconfig COMPONENT development)
endfunction()

# The package: the targets file of each width beside one config file that
# picks between them. The version rules leave the width to
# QuorixConfigVersion, which checks for that width's targets file.
foreach(file IN ITEMS QuorixConfig QuorixConfigVersion)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${file}.cmake.in
    ${PROJECT_BINARY_DIR}/package/${file}.cmake @ONLY)
endforeach()
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/QuorixVersionRules.cmake
  COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES
  ${PROJECT_BINARY_DIR}/package/QuorixConfig.cmake
  ${PROJECT_BINARY_DIR}/package/QuorixConfigVersion.cmake
  ${PROJECT_BINARY_DIR}/package/QuorixVersionRules.cmake
  DESTINATION ${QUORIX_INSTALL_CMAKEDIR} COMPONENT development)

foreach(w IN LISTS QUORIX_WIDTHS)
  if(w EQUAL 32)
    set(libdir ${QUORIX_INSTALL_LIBDIR32})
  else()
    set(libdir ${CMAKE_INSTALL_LIBDIR})
  endif()
  install(TARGETS quorix_query${w} quorix_direct${w} quorix_leaf${w} quorix_platform_archive${w}
    EXPORT QuorixTargets${w}
    ARCHIVE DESTINATION ${libdir} COMPONENT development
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(EXPORT QuorixTargets${w} NAMESPACE Quorix::
    DESTINATION ${QUORIX_INSTALL_CMAKEDIR} COMPONENT development)

  quorix_pkg_config(quorix-leaf ${w} ${libdir}
    DESCRIPTION "x86 processor identification: field codes and the leaf query"
    LIBS quorix_leaf quorix_platform)
  quorix_pkg_config(quorix-query ${w} ${libdir}
    DESCRIPTION "x86 processor identification: the CPUID snapshot and the field catalogue"
    REQUIRES quorix-leaf LIBS quorix_query)
  quorix_pkg_config(quorix-direct ${w} ${libdir}
    DESCRIPTION "x86 processor identification: direct CPUID queries with a C interface"
    REQUIRES quorix-query LIBS quorix_direct)
endforeach()

# The programs of this build: the report programs of each width, and quorix
# (64-bit only) where its folder is part of the build.
set(QUORIX_INSTALLED_PROGRAMS "")
foreach(w IN LISTS QUORIX_WIDTHS)
  foreach(base IN ITEMS testquorix testquorixc quorixreplay)
    quorix_program_name(program ${base} ${w})
    if(TARGET ${program})
      list(APPEND QUORIX_INSTALLED_PROGRAMS ${program})
    endif()
  endforeach()
endforeach()
if(TARGET quorix)
  list(APPEND QUORIX_INSTALLED_PROGRAMS quorix)
endif()

# The licence goes with the programs, or with the libraries where there are
# no programs.
set(quorix_licence_component development)
if(QUORIX_INSTALLED_PROGRAMS)
  set(quorix_licence_component programs)
  install(TARGETS ${QUORIX_INSTALLED_PROGRAMS}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
  if(NOT WIN32)
    include(QuorixManPages)
  endif()
endif()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION ${QUORIX_INSTALL_DOCDIR} COMPONENT ${quorix_licence_component})

if(PROJECT_IS_TOP_LEVEL AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND 64 IN_LIST QUORIX_WIDTHS)
  include(QuorixDebian)
endif()
