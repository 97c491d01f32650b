// This machine's processor: some registers (the APIC identifiers) differ
// from core to core, and nothing is counted. The race keeps to the cores
// whose refresh stores the same records (a hybrid part's may not).
#include "alike_processors.h"
#include "race_processor.h"

namespace race {

void prepare() { alike::keep_to_alike_processors(); }
bool registers_alike_on_every_core() { return false; }
int work_done() { return -1; }

}  // namespace race
