# What a project that includes QUORIX sees: the public headers under
# <quorix/...> in one directory of the build tree, laid out as in an install,
# and the targets Quorix::query and Quorix::direct of the width it compiles for.
include(QuorixPublicHeaders)

# The version, from project(): CMake keeps "1.02" as written and its minor
# component as "02", which is no C number beyond 07.
math(EXPR QUORIX_VERSION_MAJOR_NUMBER "${PROJECT_VERSION_MAJOR} + 0")
math(EXPR QUORIX_VERSION_MINOR_NUMBER "${PROJECT_VERSION_MINOR} + 0")
configure_file(${CMAKE_CURRENT_LIST_DIR}/quorix_version.h.in
  ${QUORIX_INCLUDE_BUILD_DIR}/quorix/quorix_version.h @ONLY)

# Copies of the public headers beside it, the files that an install puts in
# include/quorix: a public header that included a private one fails in the
# build tree as it would in an install. The libraries themselves compile
# against their source folders.
set(QUORIX_INCLUDE_FILES ${QUORIX_INCLUDE_BUILD_DIR}/quorix/quorix_version.h)
foreach(header IN LISTS QUORIX_PUBLIC_HEADERS)
  get_filename_component(header_name ${header} NAME)
  configure_file(${PROJECT_SOURCE_DIR}/${header} ${QUORIX_INCLUDE_BUILD_DIR}/quorix/${header_name}
    COPYONLY)
  list(APPEND QUORIX_INCLUDE_FILES ${QUORIX_INCLUDE_BUILD_DIR}/quorix/${header_name})
endforeach()
# A header taken off the list leaves no copy behind.
file(GLOB quorix_stale_headers ${QUORIX_INCLUDE_BUILD_DIR}/quorix/*)
list(REMOVE_ITEM quorix_stale_headers ${QUORIX_INCLUDE_FILES})
if(quorix_stale_headers)
  file(REMOVE ${quorix_stale_headers})
endif()

foreach(w IN LISTS QUORIX_WIDTHS)
  # Headers of the field codes need C++17 (static_assert without a message).
  target_compile_features(quorix_leaf${w} PUBLIC cxx_std_17)
  # Position independent, so that users may link the libraries into shared
  # libraries.
  # The query library's parts are compiled for it.
  set(parts ${QUORIX_QUERY_PARTS})
  list(TRANSFORM parts PREPEND quorix_)
  list(TRANSFORM parts APPEND ${w})
  set_target_properties(quorix_leaf${w} quorix_platform${w} quorix_query${w} quorix_direct${w}
    ${parts} PROPERTIES POSITION_INDEPENDENT_CODE ON)

  # What a project links through add_subdirectory: the library's archive and
  # the real platform's objects, which go on the link line whole wherever
  # they stand, with the public headers as the only include directory.
  # $<LINK_ONLY> links the library without taking on its usage requirements,
  # whose include directories are the source folders.
  foreach(lib IN ITEMS query direct)
    add_library(quorix_${lib}_public${w} INTERFACE)
    target_include_directories(quorix_${lib}_public${w} INTERFACE ${QUORIX_INCLUDE_BUILD_DIR})
    target_compile_features(quorix_${lib}_public${w} INTERFACE cxx_std_17)
    target_link_libraries(quorix_${lib}_public${w} INTERFACE
      $<LINK_ONLY:quorix_${lib}${w}> $<TARGET_OBJECTS:quorix_platform${w}>)
    # The objects are files that another target builds: a project's target
    # that links them waits for it. (Ninja finds the rule by the file; a
    # Makefile of one target has none for another target's objects.)
    add_dependencies(quorix_${lib}_public${w} quorix_platform${w})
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
