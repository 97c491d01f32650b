# quorix_header_probe(<target> <library>): a program that compiles, linked
# with <library>, only when exactly the public headers reach it: each one as
# <quorix/NAME>, and no other header of the QUORIX sources under any spelling
# (<quorix/NAME>, <NAME>, "NAME"). QUORIX_SOURCE_DIR names the sources.
function(quorix_header_probe target library)
  include(${QUORIX_SOURCE_DIR}/cmake/QuorixPublicHeaders.cmake)
  set(public quorix_version.h)
  foreach(header IN LISTS QUORIX_PUBLIC_HEADERS)
    get_filename_component(name ${header} NAME)
    list(APPEND public ${name})
  endforeach()

  # Every header of the source folders; build trees inside the sources are
  # no source folders.
  file(GLOB folders LIST_DIRECTORIES true RELATIVE ${QUORIX_SOURCE_DIR} ${QUORIX_SOURCE_DIR}/*)
  list(FILTER folders EXCLUDE REGEX "^(build|\\.)")
  set(private "")
  foreach(folder IN LISTS folders)
    if(IS_DIRECTORY ${QUORIX_SOURCE_DIR}/${folder})
      file(GLOB_RECURSE headers ${QUORIX_SOURCE_DIR}/${folder}/*.h)
      foreach(header IN LISTS headers)
        get_filename_component(name ${header} NAME)
        list(APPEND private ${name})
      endforeach()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES private)
  list(REMOVE_ITEM private ${public})
  if(NOT "platform.h" IN_LIST private)
    message(FATAL_ERROR "no private header found below ${QUORIX_SOURCE_DIR}")
  endif()

  set(code "// Compiles only where exactly the public QUORIX headers are reachable.\n")
  foreach(name IN LISTS public)
    string(APPEND code "#include <quorix/${name}>\n")
  endforeach()
  foreach(name IN LISTS private)
    string(APPEND code "#if __has_include(<quorix/${name}>) || __has_include(<${name}>) || "
      "__has_include(\"${name}\")\n#error \"the private header ${name} is reachable\"\n#endif\n")
  endforeach()
  string(APPEND code "int main() { return QUORIX_VERSION_MAJOR < 1; }\n")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp "${code}")
  add_executable(${target} ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  target_link_libraries(${target} PRIVATE ${library})
endfunction()
