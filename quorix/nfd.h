// quorix --nfd: a feature file for node-feature-discovery's local source,
// the host's answers as labels (nfd_labels.h names them). What a recording
// cannot tell is left out rather than guessed.
#ifndef QUORIX_QUORIX_NFD_H
#define QUORIX_QUORIX_NFD_H

#include "gaps.h"
#include "isa_sets.h"
#include "line_block.h"
#include "nfd_labels.h"
#include "quorix.h"

namespace quorix {

// An answer, or none where the recording cannot tell it.
template <class Value>
struct Told {
    Value value;
    bool told;
};

// What the feature file says of a host, every answer already decided.
struct NfdAnswers {
    Told<int> level;   // the usable x86-64 level
    Told<int> avx10;   // the usable AVX10 version
    const char* march; // the best -march of GCC 12 to 15; null where unknown or none
    char uarch[LabelMax + 1];  // label_text of the cores; empty where unknown
    Told<bool> hybrid;
    Told<bool> usable[IsaSetCount];  // in the order of IsaSets
};

// The answers of one processor: a snapshot (refreshed live or from a
// dump) and what its recording lacks.
NfdAnswers NfdAnswersOf(const QUORIX& snapshot, const Gaps& gaps);

// One "name=value" line an answer told, in the order of NfdLabels; of the
// sets, those usable, "=true".
void WriteNfd(LineBlock& out, const NfdAnswers& answers);

}  // namespace quorix

#endif
