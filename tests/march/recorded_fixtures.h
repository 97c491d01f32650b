// The recorded real processors of tests/dumps as the -march tests load them:
// the fixture files, and a snapshot of one with its own XCR0, another one
// given, or a kernel without shadow stacks.
#ifndef QUORIX_TESTS_MARCH_RECORDED_FIXTURES_H
#define QUORIX_TESTS_MARCH_RECORDED_FIXTURES_H

#include <dirent.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dump_file.h"
#include "quorix.h"

namespace quorix::march_fixtures {

inline const std::string FixtureDir = QUORIX_FIXTURE_DIR;

inline std::vector<std::string> fixtures() {
    std::vector<std::string> files;
    if (DIR* dir = opendir(FixtureDir.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0) files.push_back(name);
        }
        closedir(dir);
    }
    return files;
}

// Fills snapshot from a fixture; with an XCR0 given, that XCR0 instead of
// the one its leaf 0xD implies. False where the file does not read.
inline bool load_into(QUORIX& snapshot, const std::string& file, bool has_xcr0 = false,
                      std::uint64_t xcr0 = 0, bool user_shadow_stacks = true) {
    static replay::ProcessorRecording dump;  // 80 KB: not on the stack
    const replay::ReadResult read = replay::read_dump_file((FixtureDir + "/" + file).c_str(), dump);
    if (read.status != replay::ReadStatus::Ok) return false;
    RecordedSystem system = replay::recorded_system(dump);
    if (has_xcr0) system = RecordedSystem{true, xcr0, true};
    system.user_shadow_stacks = system.user_shadow_stacks && user_shadow_stacks;
    snapshot.RefreshFrom(dump.entries, dump.count, system);
    return true;
}

}  // namespace quorix::march_fixtures

#endif
