// What both writers of the decoded view ask of the records.
#include "decode_writers.h"
#include "hypervisor.h"
#include "identity_bits.h"
#include "leaf_tables.h"

namespace quorix {

namespace {

// The records of one processor as a view of leaves (hypervisor_of's).
struct RecordsView {
    const DecodedProcessor& p;
    RegSet regs(std::uint32_t leaf, std::uint32_t subleaf) const {
        // A leaf the records lack reads as four zero registers, so the questions put to the view
        // need no check for a missing record.
        const InfoRecord* r = find_record(p.records, p.count, leaf, subleaf);
        return r != nullptr ? r->regs : RegSet{};
    }
};

}  // namespace

DecodeSpeakers SpeakersOf(const DecodedProcessor& p) {
    RecordsView view{p};
    return {vendor_kind(view.regs(0, 0)), decode::hypervisor_speaker(hypervisor_of(view))};
}

// Bits set in the leaf's identity mask are left out of the comparison. With a mask of 0xFF000000,
// 0x01000800 and 0x02000800 count as the same. A record the first processor lacks counts as
// different.
bool DiffersFromFirst(const InfoRecord& record, const DecodedProcessor& first) {
    const InfoRecord* same = find_record(first.records, first.count, record.leaf, record.subleaf);
    if (same == nullptr) return true;
    const RegSet mask = identity_bits(record.leaf);
    for (int r = 0; r < 4; ++r)
        if (((record.regs[r] ^ same->regs[r]) & ~mask[r]) != 0) return true;
    return false;
}

// Processor 0 is the reference, so the walk starts at 1 and a request of one processor gives
// false.
bool AnyDifference(const DecodeRequest& request) {
    for (int p = 1; p < request.count; ++p) {
        const DecodedProcessor& other = request.processors[p];
        for (int i = 0; i < other.count; ++i)
            if (DiffersFromFirst(other.records[i], request.processors[0])) return true;
    }
    return false;
}

}  // namespace quorix
