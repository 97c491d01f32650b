// The machine's common questions as C functions, answered from the shared
// machine.
#include "machine.h"
#include "quorix_machine.h"

namespace {

using quorix::Machine;

// The index of the first processor's cache of this level and type, or -1;
// a data or instruction cache falls back to the level's unified one.
static_assert(static_cast<int>(quorix::CacheType::Data) == QUORIX_CACHE_DATA &&
                  static_cast<int>(quorix::CacheType::Instruction) == QUORIX_CACHE_INSTRUCTION &&
                  static_cast<int>(quorix::CacheType::Unified) == QUORIX_CACHE_UNIFIED,
              "the C constants are the cache types' numbers");

// Callers turn -1 into 0 and use any other result as an index for Machine::Cache.
int find_cache(int32_t level, int32_t type) {
    // A type outside 1 to 3 would otherwise fall through to the level's unified cache.
    if (type < QUORIX_CACHE_DATA || type > QUORIX_CACHE_UNIFIED) return -1;
    const Machine& machine = Machine::Shared();
    const quorix::LogicalProcessor* first = nullptr;
    // Processors that were not visited are passed over, so the caches are those of the lowest
    // index that was; with none visited there is nothing to search.
    for (int i = 0; i < machine.ProcessorCount() && first == nullptr; ++i)
        if (machine.Processor(i).visited()) first = &machine.Processor(i);
    if (first == nullptr) return -1;
    int unified = -1;
    for (int c = 0; c < first->cache_count; ++c) {
        const quorix::CacheDescription& cache = machine.Cache(first->caches[c]).cache;
        if (cache.level != level) continue;
        if (static_cast<int32_t>(cache.type) == type) return first->caches[c];
        // Only remembered, not returned: an exact match may still come later in the list. A level
        // 2 with just a unified cache answers a data request with that cache, while a level 1 with
        // separate data and instruction caches gives -1 for a unified request.
        if (cache.type == quorix::CacheType::Unified && unified < 0) unified = first->caches[c];
    }
    return unified;
}

}  // namespace

extern "C" {

int32_t quorix_allowed_processors(void) { return Machine::Shared().AllowedCount(); }

int32_t quorix_logical_processors(void) { return Machine::Shared().Totals().threads; }

int32_t quorix_cores(void) { return Machine::Shared().Totals().cores; }

int32_t quorix_packages(void) { return Machine::Shared().Totals().packages; }

int32_t quorix_cores_of_type(int32_t type) {
    static_assert(static_cast<int>(quorix::CoreType::Unreported) == QUORIX_CORE_UNREPORTED &&
                      static_cast<int>(quorix::CoreType::Efficiency) == QUORIX_CORE_EFFICIENCY &&
                      static_cast<int>(quorix::CoreType::Performance) == QUORIX_CORE_PERFORMANCE &&
                      static_cast<int>(quorix::CoreType::LowPowerEfficiency) ==
                          QUORIX_CORE_LOW_POWER_EFFICIENCY &&
                      quorix::CoreTypeCount == QUORIX_CORE_LOW_POWER_EFFICIENCY + 1,
                  "the C constants are the core types' numbers");
    // The static_assert above ties CoreTypeCount to 4, so just 0 to 3 pass and index cores_of.
    if (type < QUORIX_CORE_UNREPORTED || type >= quorix::CoreTypeCount) return 0;
    return Machine::Shared().Totals().cores_of[type];
}

uint64_t quorix_cache_size(int32_t level, int32_t type) {
    // find_cache searches the same shared machine that the next line reads, so its index can be
    // used there directly. A result of 0 covers both a type out of range and a cache the processor
    // does not have.
    const int k = find_cache(level, type);
    return k < 0 ? 0 : Machine::Shared().Cache(k).cache.size;
}

int32_t quorix_cache_line_size(int32_t level, int32_t type) {
    const int k = find_cache(level, type);
    return k < 0 ? 0 : static_cast<int32_t>(Machine::Shared().Cache(k).cache.line_size);
}

int32_t quorix_cache_sharing(int32_t level, int32_t type) {
    const int k = find_cache(level, type);
    return k < 0 ? 0 : Machine::Shared().Cache(k).processors;
}

}  // extern "C"
