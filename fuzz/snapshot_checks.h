// What every snapshot and every report must be, whatever the processor
// answered.
#ifndef QUORIX_FUZZ_SNAPSHOT_CHECKS_H
#define QUORIX_FUZZ_SNAPSHOT_CHECKS_H

#include "quorix.h"
#include "report_sink.h"

namespace fuzz {

// The invariants of a refreshed snapshot: count, record order and
// uniqueness, terminated strings, levels in range and usable levels that are
// 0 or the hardware level.
void check_snapshot(const quorix::QUORIX& q);

// Makes q a newly constructed snapshot, refreshes it as Shared does and
// checks it.
void refresh_checked(quorix::QUORIX& q);

// Prints the whole report of q into the sink and checks what it printed.
void report_checked(const quorix::QUORIX& q);

// The same with the texts escaped, as the report of a dump prints them:
// printable ASCII, tabs and line ends only, and one raw line per record.
void escaped_report_checked(const quorix::QUORIX& q);

}  // namespace fuzz

#endif
