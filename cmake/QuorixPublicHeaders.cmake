# The public headers, relative to the source tree: all that a user of the
# library may include, as <quorix/NAME>, through add_subdirectory as from an
# install. The build adds the generated quorix_version.h. Every other header
# of the source folders stays private: platform.h is the seam that the tests
# and the replay tool implement, the others serve the programs.
set(QUORIX_PUBLIC_HEADERS
  query/field_code.h
  query/quorix.h
  query/isa_sets.h
  query/hypervisor.h
  query/microarchitecture.h
  query/uarch_table.h
  query/field_table.h
  query/cache_descriptor_text.h
  direct/quorix_direct.h
  machine/quorix_machine.h
  machine/machine.h)
