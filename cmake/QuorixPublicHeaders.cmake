# The public headers, relative to the source tree: all that a user of the
# library may include, as <quorix/NAME>, through add_subdirectory as from an
# install. The build adds the generated quorix_version.h. Every other header
# of the source folders stays private: platform.h is the seam that the tests
# and the replay tool implement, the others serve the programs.
set(QUORIX_PUBLIC_HEADERS
  cpuid/field_code.h
  cpuid/walk_plan.h
  platform/reg_set.h
  snapshot/quorix.h
  isa/isa_sets.h
  isa/linux_flag_names.h
  isa/isa_mask.h
  identity/hypervisor.h
  identity/signature.h
  identity/microarchitecture.h
  identity/uarch_table.h
  catalogue/field_table.h
  catalogue/cache_descriptor_text.h
  direct/quorix_direct.h
  direct/quorix_machine.h
  machine/machine.h)
