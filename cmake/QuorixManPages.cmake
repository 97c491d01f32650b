# The manual pages of the installed programs (man/), gzipped into
# share/man/man1. A program without a page of its own is a 64-bit twin: its
# name is a link to the page of the name without 64, whose NAME section
# lists both, so that man, whatis and apropos find either.
set(quorix_man_dir ${PROJECT_BINARY_DIR}/man)
file(MAKE_DIRECTORY ${quorix_man_dir})
set(quorix_man_pages "")
set(quorix_man_files "")
foreach(program IN LISTS QUORIX_INSTALLED_PROGRAMS)
  set(page ${program})
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/man/${page}.1)
    string(REGEX REPLACE "64$" "" page ${program})
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/man/${page}.1)
      message(FATAL_ERROR "${program} has no manual page: man/${program}.1 or man/${page}.1")
    endif()
    file(CREATE_LINK ${page}.1.gz ${quorix_man_dir}/${program}.1.gz SYMBOLIC)
    list(APPEND quorix_man_files ${quorix_man_dir}/${program}.1.gz)
  endif()
  list(APPEND quorix_man_pages ${page})
endforeach()
list(REMOVE_DUPLICATES quorix_man_pages)
# The pages take the version from project().
foreach(page IN LISTS quorix_man_pages)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.1 ${quorix_man_dir}/${page}.1 @ONLY)
  quorix_gzip(${quorix_man_dir}/${page}.1.gz ${quorix_man_dir}/${page}.1)
  list(APPEND quorix_man_files ${quorix_man_dir}/${page}.1.gz)
endforeach()
install(FILES ${quorix_man_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)
