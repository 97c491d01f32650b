# RapidJSON, the header-only JSON parser that the dump reader reads JSON
# with: the INTERFACE target quorix_rapidjson (Debian: rapidjson-dev).
#
# Its headers are taken from the host wherever the build is for, also in a
# MinGW cross build, whose search stays inside the target's root otherwise:
# they are the same on every target. The target's include directory is a
# folder of the build tree that holds only a `rapidjson` link to them, so
# that no compiler sees the host's /usr/include (whose C headers would
# shadow MinGW's), and it is SYSTEM, so that warnings in RapidJSON's own
# code do not stop a build that treats warnings as errors.
if(TARGET quorix_rapidjson)
  return()
endif()
find_path(QUORIX_RAPIDJSON_INCLUDE_DIR rapidjson/reader.h NO_CMAKE_FIND_ROOT_PATH
  DOC "Directory that holds RapidJSON's rapidjson/ folder")
if(NOT QUORIX_RAPIDJSON_INCLUDE_DIR)
  message(FATAL_ERROR "The dump reader needs RapidJSON's headers (rapidjson/reader.h). On Debian "
    "and Ubuntu install them: apt-get install rapidjson-dev. Or name their directory: "
    "-DQUORIX_RAPIDJSON_INCLUDE_DIR=DIR.")
endif()
set(quorix_rapidjson_link_dir ${PROJECT_BINARY_DIR}/rapidjson-include)
file(MAKE_DIRECTORY ${quorix_rapidjson_link_dir})
file(CREATE_LINK ${QUORIX_RAPIDJSON_INCLUDE_DIR}/rapidjson ${quorix_rapidjson_link_dir}/rapidjson
  SYMBOLIC)
add_library(quorix_rapidjson INTERFACE)
target_include_directories(quorix_rapidjson SYSTEM INTERFACE
  $<BUILD_INTERFACE:${quorix_rapidjson_link_dir}>)
# A failed parse returns its error; nothing throws. RapidJSON's internal
# checks stay assert()s, off in release builds like every other.
target_compile_definitions(quorix_rapidjson INTERFACE RAPIDJSON_HAS_STDSTRING=0)
