# Prints the names of the public headers, one a line, as an install holds them
# in include/quorix:  cmake -P tests/consumers/public_headers.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/QuorixPublicHeaders.cmake)
set(names quorix_version.h)
foreach(header IN LISTS QUORIX_PUBLIC_HEADERS)
  get_filename_component(name ${header} NAME)
  list(APPEND names ${name})
endforeach()
list(JOIN names "\n" names)
# message() writes to standard error, which a script may not keep apart.
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${names}")
