// The instruction sets, the levels and the quorix program's writers on a
// refreshed snapshot of any processor.
#ifndef QUORIX_FUZZ_ISA_CHECKS_H
#define QUORIX_FUZZ_ISA_CHECKS_H

#include "quorix.h"

namespace fuzz {

// Every answer is read from the snapshot (no CPUID), keeps its promises
// (usable only what the hardware reports, levels within bounds) and the
// summary and JSON writers finish, the JSON valid.
void isa_checked(const quorix::QUORIX& q);

}  // namespace fuzz

#endif
