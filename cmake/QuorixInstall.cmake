# How other projects use the library: the version header, the public headers
# under <quorix/...>, the targets Quorix::query and Quorix::direct, and (with
# QUORIX_INSTALL) the install rules, the CMake package and the pkg-config files.
#
# Installed layout, both widths from one build tree:
#   bin/                      testquorix, testquorixc, quorixreplay (32-bit) and
#                             their 64-bit twins ending in 64
#   include/quorix/           the public headers
#   <libdir>/                 64-bit libquorix_{query,direct,leaf,platform}.a
#   <libdir32>/               the same names, 32-bit
#   <libdir>[32]/pkgconfig/   quorix-query, quorix-direct, quorix-leaf
#   share/cmake/Quorix/       the CMake package, one for both widths
# <libdir> is GNUInstallDirs' CMAKE_INSTALL_LIBDIR; <libdir32> is
# QUORIX_INSTALL_LIBDIR32. The package lies where find_package looks in
# either width (Debian's CMake searches no lib32 and only its own triplet)
# and picks the libraries of the consumer's width.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The public headers. platform.h stays inside: it is the seam that the tests
# and the replay tool implement, not an interface for users.
set(QUORIX_PUBLIC_HEADERS
  query/field_code.h
  query/quorix.h
  query/field_table.h
  query/cache_descriptor_text.h
  direct/quorix_direct.h)

# The version, from project(): CMake keeps "1.02" as written and its minor
# component as "02", which is no C number beyond 07.
math(EXPR QUORIX_VERSION_MAJOR_NUMBER "${PROJECT_VERSION_MAJOR} + 0")
math(EXPR QUORIX_VERSION_MINOR_NUMBER "${PROJECT_VERSION_MINOR} + 0")
configure_file(${CMAKE_CURRENT_LIST_DIR}/quorix_version.h.in
  ${QUORIX_INCLUDE_BUILD_DIR}/quorix/quorix_version.h @ONLY)

# In the build tree each public header is reachable under its installed name
# too, so that a user's #include <quorix/quorix.h> works with add_subdirectory
# as it does against an install.
foreach(header IN LISTS QUORIX_PUBLIC_HEADERS)
  get_filename_component(header_name ${header} NAME)
  file(CONFIGURE OUTPUT ${QUORIX_INCLUDE_BUILD_DIR}/quorix/${header_name}
    CONTENT "#include \"${PROJECT_SOURCE_DIR}/${header}\"\n" @ONLY)
endforeach()

foreach(w IN LISTS QUORIX_WIDTHS)
  # The real platform as an archive, for installed users: their link line
  # names it after the leaf query that calls it.
  add_library(quorix_platform_archive${w} STATIC $<TARGET_OBJECTS:quorix_platform${w}>)
  set_target_properties(quorix_platform${w} PROPERTIES POSITION_INDEPENDENT_CODE ON)

  # Headers of the field codes need C++17 (static_assert without a message).
  target_compile_features(quorix_leaf${w} PUBLIC cxx_std_17)
  # An installed leaf query brings the real platform along.
  target_link_libraries(quorix_leaf${w} INTERFACE $<INSTALL_INTERFACE:Quorix::platform>)

  # The installed archives: one name in every width, each width in its own
  # directory, position independent so that users may link them into shared
  # libraries.
  foreach(lib IN ITEMS query direct leaf platform)
    set(target quorix_${lib}${w})
    if(lib STREQUAL "platform")
      set(target quorix_platform_archive${w})
    endif()
    get_target_property(lib_dir ${target} BINARY_DIR)
    set_target_properties(${target} PROPERTIES
      OUTPUT_NAME quorix_${lib}
      ARCHIVE_OUTPUT_DIRECTORY ${lib_dir}/lib${w}
      EXPORT_NAME ${lib}
      POSITION_INDEPENDENT_CODE ON)
  endforeach()

  # What an add_subdirectory user links: the library and the real platform.
  # The platform's objects go on the link line whole, wherever they stand.
  add_library(quorix_real_platform${w} INTERFACE)
  target_link_libraries(quorix_real_platform${w} INTERFACE $<TARGET_OBJECTS:quorix_platform${w}>)
  foreach(lib IN ITEMS query direct)
    add_library(quorix_${lib}_public${w} INTERFACE)
    target_link_libraries(quorix_${lib}_public${w}
      INTERFACE quorix_${lib}${w} quorix_real_platform${w})
  endforeach()
endforeach()

# Quorix::query and Quorix::direct of the width that the including project
# compiles for.
if(CMAKE_SIZEOF_VOID_P)
  math(EXPR quorix_user_bits "${CMAKE_SIZEOF_VOID_P} * 8")
  if(quorix_user_bits IN_LIST QUORIX_WIDTHS)
    add_library(Quorix::query ALIAS quorix_query_public${quorix_user_bits})
    add_library(Quorix::direct ALIAS quorix_direct_public${quorix_user_bits})
  endif()
endif()

if(NOT QUORIX_INSTALL)
  return()
endif()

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
set(QUORIX_INSTALL_LIBDIR32 ${quorix_libdir32_default} CACHE STRING
  "Directory of the installed 32-bit libraries, relative to the prefix")
set(QUORIX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_DATADIR}/cmake/Quorix CACHE STRING
  "Directory of the installed CMake package, relative to the prefix")

foreach(dir IN ITEMS CMAKE_INSTALL_INCLUDEDIR CMAKE_INSTALL_LIBDIR QUORIX_INSTALL_LIBDIR32
    QUORIX_INSTALL_CMAKEDIR)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "${dir} is relative to the install prefix, not ${${dir}}")
  endif()
endforeach()

install(FILES ${QUORIX_PUBLIC_HEADERS} ${QUORIX_INCLUDE_BUILD_DIR}/quorix/quorix_version.h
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
    REQUIRES quorix-leaf LIBS quorix_direct)

  if(QUORIX_BUILD_PROGRAMS)
    foreach(base IN ITEMS testquorix testquorixc quorixreplay)
      quorix_program_name(program ${base} ${w})
      install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
    endforeach()
  endif()
endforeach()

