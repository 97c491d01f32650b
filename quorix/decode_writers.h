// quorix --decode: every leaf and sub-leaf of a processor decoded field by
// field from the decode/ tables, as text or as JSON; with --all every
// processor, each beside the first showing only the leaves whose registers
// differ from the first's (the bits that name a processor left out).
#ifndef QUORIX_QUORIX_DECODE_WRITERS_H
#define QUORIX_QUORIX_DECODE_WRITERS_H

#include <cstdint>

#include "field_code.h"
#include "leaf_table.h"
#include "line_block.h"
#include "signature.h"

namespace quorix {

// One processor's records, in the order to show them.
struct DecodedProcessor {
    const InfoRecord* records;
    int count;
    std::uint32_t number;
};

// The processors to show: the first whole, each other by its differences
// from it (where `all`).
struct DecodeRequest {
    const DecodedProcessor* processors;
    int count;
    bool all;
};

// Who speaks for a processor's leaves: its vendor (leaf 0) and the
// hypervisor that 0x40000000 names.
struct DecodeSpeakers {
    VendorKind vendor;
    decode::Speaker hypervisor;
};
DecodeSpeakers SpeakersOf(const DecodedProcessor& p);

// Whether a record of a processor beside the first is shown: the first
// lacks it, or its registers differ but for the bits naming a processor.
bool DiffersFromFirst(const InfoRecord& record, const DecodedProcessor& first);
// Whether any processor beside the first has a record to show.
bool AnyDifference(const DecodeRequest& request);

void WriteDecodeText(LineBlock& out, const DecodeRequest& request);
void WriteDecodeJson(LineBlock& out, const DecodeRequest& request);

}  // namespace quorix

#endif
