// This machine's processor: some registers (the APIC identifiers) differ
// from core to core, and nothing is counted. The races keep to the cores
// whose refresh stores the same records (a hybrid part's may not): chosen
// once, before the first race, and inherited by every child.
#include "alike_processors.h"
#include "race_processor.h"

namespace race {

namespace {
const alike::Processors kept = alike::keep_to_alike_processors();
}  // namespace

void prepare() {}
bool registers_alike_on_every_core() { return false; }
int work_done() { return -1; }

}  // namespace race
