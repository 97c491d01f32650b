// This machine's processor: some registers (the APIC identifiers) differ
// from core to core, and nothing is counted.
#include "race_processor.h"

namespace race {

void prepare() {}
bool registers_alike_on_every_core() { return false; }
int work_done() { return -1; }

}  // namespace race
