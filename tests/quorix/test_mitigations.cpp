// quorix --speculation against its peers: the kernel's verdicts line for
// line as lscpu prints them (this machine's, and odd files through lscpu
// --sysroot), the controls of recorded processors as their registers say,
// and this processor's controls as cpuid -1 names them.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dump_file.h"
#include "dump_reader.h"
#include "mitigations.h"

namespace {

// The standard output of a program found on the PATH, run in the C locale
// without a shell; false where it cannot be started or fails.
bool run(std::vector<std::string> args, std::string& out) {
    out.clear();
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text{"LC_ALL=C"};
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("LC_ALL=", 0) != 0) env_text.emplace_back(*e);
    std::vector<char*> env;
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    // qemu-user's word on each feature that TCG lacks is not the answer.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    char buffer[4096];
    for (ssize_t n; spawned == 0 && (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    close(pipe_ends[0]);
    int status = 0;
    return spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string run(std::vector<std::string> args) {
    std::string out;
    run(std::move(args), out);
    return out;
}

// Where a program of the PATH is: qemu-user takes a file, not a name.
std::string which(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        dir.append("/").append(tool);
        if (access(dir.c_str(), X_OK) == 0) return dir;
    }
    return tool;
}

bool have(const char* tool) {
    std::string out;
    return run({tool, "--version"}, out);
}

// The "Vulnerability NAME: TEXT" lines, the blanks that align TEXT made one.
std::vector<std::string> verdict_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Vulnerability ", 0) != 0) continue;
        const std::size_t colon = line.find(": ");
        if (colon == std::string::npos) {
            lines.push_back(line);
            continue;
        }
        const std::size_t text_at = line.find_first_not_of(' ', colon + 1);
        lines.push_back(line.substr(0, colon + 1) + " " + (text_at == std::string::npos ? "" : line.substr(text_at)));
    }
    return lines;
}

std::string written(const quorix::SpeculationAnswers& answers, const quorix::KernelVerdicts& verdicts,
                    bool json = false) {
    std::string out;
    {
        quorix::LineBlock block(quorix::Sink{[](void* s, const char* bytes, std::size_t n) {
                                                 static_cast<std::string*>(s)->append(bytes, n);
                                             },
                                             &out});
        if (json)
            quorix::WriteSpeculationJson(block, answers, verdicts);
        else
            quorix::WriteSpeculation(block, answers, verdicts);
    }
    return out;
}

quorix::KernelVerdicts verdicts_storage;  // a page of text a file: not on the stack

// ---- The kernel's verdicts.

#ifdef QUORIX_PROGRAM
// This machine: quorix --speculation prints every line that lscpu prints.
TEST(KernelVerdicts, ThisMachineAsLscpuPrintsThem) {
    if (!have("lscpu")) GTEST_SKIP() << "no lscpu";
    const std::vector<std::string> ours = verdict_lines(run({QUORIX_PROGRAM, "--speculation"}));
    const std::vector<std::string> theirs = verdict_lines(run({"lscpu"}));
    EXPECT_EQ(ours, theirs);
    struct stat about {};
    if (stat(quorix::platform::VulnerabilitiesDirectory, &about) == 0) {
        EXPECT_FALSE(ours.empty());
    }
}

// A dump holds no kernel's verdicts, and says so; its controls are the
// recorded processor's.
TEST(KernelVerdicts, NoneForARecording) {
    const std::string genoa = QUORIX_FIXTURE_DIR "/AuthenticAMD0A10F11_K19_Genoa_01_CPUID.txt";
    const std::string out = run({QUORIX_PROGRAM, "--speculation", "--file", genoa});
    EXPECT_NE(out.find("The kernel's verdicts: none (a recording)\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Vulnerability "), std::string::npos) << out;
    const std::string json = run({QUORIX_PROGRAM, "--speculation", "--json", "--file", genoa});
    EXPECT_NE(json.find("\"kernel_verdicts\": null,\n  \"kernel_verdicts_reason\": \"a recording\""),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("{\"name\": \"L1D_FLUSH\", \"vendor\": \"Intel\", \"reported\": true, \"leaf\": 7,"),
              std::string::npos)
        << json;
}
#endif

// Files of names and texts that the kernel has not written yet, in a
// directory of our own that lscpu --sysroot reads: the titles, the words
// and the order are lscpu's.
TEST(KernelVerdicts, OddFilesAsLscpuPrintsThem) {
    if (!have("lscpu")) GTEST_SKIP() << "no lscpu";
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"spectre_v2", "Mitigation: Retpolines; IBPB: conditional; STIBP: disabled\n"},
        {"l1tf", "Not affected\n"},
        {"x_y__z", "Vulnerable: foo: bar\n"},  // colons kept: no Mitigation
        {"itlb_multihit", "KVM: Mitigation: Split huge pages\n"},  // Mitigation not first
        {"mds", "Mitigation: Clear CPU buffers; SMT vulnerable\n"},
        {"m1", "Mitigation: a:b: c\n"},
        {"m10", "Mitigation:\n"},
        {"m3", "Mitigation; foo: bar\n"},
        {"m4", "mitigation: x: y\n"},  // the word is matched in its case
        {"m5", "Mitigations: x: y\n"},  // the character after the word is replaced, whatever it is
        {"m6", " Mitigation: x: y\n"},
        {"nonl", "Mitigation: Clear CPU buffers: user/kernel boundary"},
        {"twolines", "line1\nline2\n"},  // one newline dropped, the other shown as \x0a
        {"ctl", "Mitigation: a\x01" "b\x7f" "c\n"},
        {"cr", "Mitigation: x\r\n"},
        {"empty", ""},  // not shown
        {"9abc", "Vulnerable\n"},
        {"Already_Upper", "Not affected\n"},
        {"aBC", "x\n"},
        {"alpha", "x\n"},
        {"Zeta", "x\n"},  // by title: after Alpha
        {"b_x", "x\n"},   // "B x" before "B0": by the title's blank, not the name's '_'
        {"b0", "y\n"},
        {"_lead", "x\n"},
    };
    char root_template[] = "/tmp/quorix-speculation-XXXXXX";
    ASSERT_NE(mkdtemp(root_template), nullptr);
    const std::string root = root_template;
    const std::string cpu = root + "/sys/devices/system/cpu";
    std::filesystem::create_directories(cpu + "/vulnerabilities");
    std::filesystem::create_directories(root + "/proc");
    std::ofstream(root + "/proc/cpuinfo").flush();
    for (const char* file : {"possible", "present", "online"}) std::ofstream(cpu + "/" + file) << "0\n";
    quorix::KernelVerdicts& verdicts = verdicts_storage;
    verdicts.source = quorix::VerdictSource::Kernel;
    verdicts.count = 0;
    verdicts.left_out = 0;
    for (const Case& c : cases) {
        std::ofstream(cpu + "/vulnerabilities/" + c.name, std::ios::binary) << c.text;
        quorix::SetVerdict(verdicts.verdicts[verdicts.count++], c.name, c.text);
    }
    quorix::SortVerdicts(verdicts);
    const std::vector<std::string> theirs = verdict_lines(run({"lscpu", "--sysroot", root}));
    std::filesystem::remove_all(root);
    const std::vector<std::string> ours = verdict_lines(written(quorix::SpeculationAnswers{}, verdicts));
    ASSERT_EQ(theirs.size(), std::size(cases) - 1) << "lscpu --sysroot did not read the files";
    EXPECT_EQ(ours, theirs);
}

// ---- The controls of recorded processors, read by hand from each dump's
// leaves 7.0 EDX, 7.2 EDX, 0x80000008 EBX and 0x80000021 EAX and ECX.

// "Vendor:NAME" of every control set; and whether every shown control is
// its vendor's or set, every one of the processor's own vendor shown.
std::string set_controls(const quorix::SpeculationAnswers& answers) {
    std::string out;
    for (int i = 0; i < quorix::SpeculationControlCount; ++i) {
        if (!answers.controls[i].set) continue;
        const quorix::SpeculationControl& c = quorix::SpeculationControls[i];
        out += std::string(out.empty() ? "" : " ") + (c.vendor == quorix::VendorKind::Intel ? "Intel:" : "AMD:") +
               c.name;
    }
    return out;
}

void expect_shown_by_vendor(const quorix::SpeculationAnswers& answers) {
    const quorix::VendorKind own = quorix::speculation_vendor(answers.vendor_kind);
    for (int i = 0; i < quorix::SpeculationControlCount; ++i) {
        const quorix::ControlAnswer& a = answers.controls[i];
        const bool owns = quorix::SpeculationControls[i].vendor == own;
        EXPECT_EQ(a.shown, owns || a.set) << quorix::SpeculationControls[i].name;
    }
}

TEST(RecordedControls, AsTheRegistersSay) {
    struct Case {
        const char* file;
        const char* set;
    };
    const Case cases[] = {
        // 7.0 EDX 0: an early microcode's record, before the controls.
        {"GenuineIntel0050654_SkylakeX_CPUID.txt", ""},
        // 7.0 EDX 0xFFDD4430, 7.2 EDX 0x17.
        {"GenuineIntel00806F8_SapphireRapids_05_CPUID.txt",
         "Intel:MD_CLEAR Intel:SPEC_CTRL Intel:STIBP Intel:L1D_FLUSH Intel:ARCH_CAPABILITIES "
         "Intel:CORE_CAPABILITIES Intel:SSBD Intel:PSFD Intel:IPRED_CTRL Intel:RRSBA_CTRL Intel:BHI_CTRL"},
        // 7.0 EDX 0xFFDD4430, 7.2 EDX 0x3F.
        {"GenuineIntel00A06D1_GraniteRapids_03_CPUID.txt",
         "Intel:MD_CLEAR Intel:SPEC_CTRL Intel:STIBP Intel:L1D_FLUSH Intel:ARCH_CAPABILITIES "
         "Intel:CORE_CAPABILITIES Intel:SSBD Intel:PSFD Intel:IPRED_CTRL Intel:RRSBA_CTRL Intel:DDPD_U "
         "Intel:BHI_CTRL Intel:MCDT_NO"},
        // 7.0 EDX 0xFC18C410, 7.2 EDX 0x1.
        {"GenuineIntel0090672_AlderLake_03_CPUID.txt",
         "Intel:MD_CLEAR Intel:SPEC_CTRL Intel:STIBP Intel:L1D_FLUSH Intel:ARCH_CAPABILITIES "
         "Intel:CORE_CAPABILITIES Intel:SSBD Intel:PSFD"},
        // 7.0 EDX 0x10000010 (Intel's L1D_FLUSH, which Zen 4 reports),
        // 0x80000008 EBX 0x79BEF25F, 0x80000021 EAX 0x62FCF.
        {"AuthenticAMD0A10F11_K19_Genoa_01_CPUID.txt",
         "Intel:L1D_FLUSH AMD:IBPB AMD:IBRS AMD:STIBP AMD:STIBP_ALWAYS_ON AMD:IBRS_PREFERRED AMD:IBRS_SAME_MODE "
         "AMD:SSBD AMD:PSFD AMD:BTC_NO AMD:IBPB_RET AMD:LFENCE_ALWAYS_SERIALIZING AMD:AUTOMATIC_IBRS"},
        // 0x80000021 EAX 0xD93FFFCF: SBPB, IBPB_BRTYPE and the SRSO fixes,
        // not SRSO_NO.
        {"AuthenticAMD0B00F21_K20_Turin_01_CPUID.txt",
         "Intel:L1D_FLUSH AMD:IBPB AMD:IBRS AMD:STIBP AMD:STIBP_ALWAYS_ON AMD:IBRS_PREFERRED AMD:IBRS_SAME_MODE "
         "AMD:SSBD AMD:PSFD AMD:BTC_NO AMD:IBPB_RET AMD:LFENCE_ALWAYS_SERIALIZING AMD:AUTOMATIC_IBRS AMD:SBPB "
         "AMD:IBPB_BRTYPE AMD:SRSO_USER_KERNEL_NO AMD:SRSO_MSR_FIX"},
        // Leaf 1 the last standard leaf, 0x80000018 the last extended one.
        {"AuthenticAMD0040F33_K8_Windsor_CPUID.txt", ""},
    };
    static quorix::replay::ProcessorRecording dump;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = std::string(QUORIX_FIXTURE_DIR) + "/" + c.file;
        ASSERT_EQ(quorix::replay::read_dump_file(path.c_str(), dump).status, quorix::replay::ReadStatus::Ok);
        quorix::RecordsView view{dump.entries, dump.count};
        const quorix::SpeculationAnswers answers = quorix::speculation_answers(view, quorix::Gaps{});
        EXPECT_EQ(set_controls(answers), c.set);
        expect_shown_by_vendor(answers);
        for (const quorix::ControlAnswer& a : answers.controls) EXPECT_FALSE(a.unknown);
    }
}

// A dump of cpuid -r's layout writes every leaf: one whose range announces
// leaf 0x80000021 and that lacks it (though not the leaf after) cannot tell its controls, and says why.
TEST(RecordedControls, UnknownWhereTheDumpLacksTheLeaf) {
    const std::string text =
        "CPU 0:\n"
        "   0x00000000 0x00: eax=0x00000010 ebx=0x68747541 ecx=0x444d4163 edx=0x69746e65\n"
        "   0x00000001 0x00: eax=0x00a10f11 ebx=0x00800800 ecx=0x7ef8320b edx=0x178bfbff\n"
        "   0x00000007 0x00: eax=0x00000000 ebx=0xf1bf97a9 ecx=0x00415fce edx=0x10000010\n"
        "   0x80000000 0x00: eax=0x80000022 ebx=0x68747541 ecx=0x444d4163 edx=0x69746e65\n"
        "   0x80000008 0x00: eax=0x00003934 ebx=0x79bef25f ecx=0x000080bf edx=0x00010007\n"
        "   0x80000022 0x00: eax=0x00000000 ebx=0x00000000 ecx=0x00000000 edx=0x00000000\n";
    static quorix::replay::ProcessorRecording dump;
    ASSERT_EQ(quorix::replay::read_dump(text.data(), text.size(), dump).status, quorix::replay::ReadStatus::Ok);
    quorix::Gaps gaps;
    gaps.lacks_leaf = [](const void* d, std::uint32_t leaf, std::uint32_t subleaf) {
        return quorix::replay::undecidable(*static_cast<const quorix::replay::ProcessorRecording*>(d), leaf, subleaf);
    };
    gaps.recording = &dump;
    quorix::RecordsView view{dump.entries, dump.count};
    const quorix::SpeculationAnswers answers = quorix::speculation_answers(view, gaps);
    int unknown = 0;
    for (int i = 0; i < quorix::SpeculationControlCount; ++i) {
        const bool lacked = quorix::field_leaf(quorix::SpeculationControls[i].bit) == 0x80000021u;
        EXPECT_EQ(answers.controls[i].unknown, lacked) << quorix::SpeculationControls[i].name;
        unknown += answers.controls[i].unknown ? 1 : 0;
    }
    EXPECT_EQ(unknown, 10);
    EXPECT_EQ(set_controls(answers), "Intel:L1D_FLUSH AMD:IBPB AMD:IBRS AMD:STIBP AMD:STIBP_ALWAYS_ON AMD:IBRS_PREFERRED "
                                     "AMD:IBRS_SAME_MODE AMD:SSBD AMD:PSFD AMD:BTC_NO AMD:IBPB_RET");
    verdicts_storage.source = quorix::VerdictSource::Recording;
    verdicts_storage.count = 0;
    const std::string out = written(answers, verdicts_storage);
    EXPECT_NE(out.find("  SRSO_NO                    unknown  AMD    CPUID leaf 0x80000021 EAX bit 29  "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("(the dump has no leaf 0x80000021)\n"), std::string::npos) << out;
    const std::string json = written(answers, verdicts_storage, true);
    EXPECT_NE(json.find("{\"name\": \"SRSO_NO\", \"vendor\": \"AMD\", \"reported\": null,"), std::string::npos)
        << json;
    EXPECT_NE(json.find("\"reason\": \"the dump has no leaf 0x80000021\""), std::string::npos);
}

// ---- This processor, and qemu-user's models of others, against cpuid -1,
// whose lines name the same bits: quorix --speculation --json run as cpuid
// runs, natively or under the same model.

#ifdef QUORIX_PROGRAM
// cpuid -1's answers: (heading of its section, its line) -> true or false.
std::map<std::pair<std::string, std::string>, bool> cpuid_lines(const std::vector<std::string>& under) {
    std::vector<std::string> args = under;
    args.insert(args.end(), {which("cpuid"), "-1"});
    std::map<std::pair<std::string, std::string>, bool> told;
    std::istringstream in(run(args));
    std::string section;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("   ", 0) == 0 && line.rfind("      ", 0) != 0) section = line.substr(3);
        const std::size_t equals = line.rfind(" = ");
        if (line.rfind("      ", 0) != 0 || equals == std::string::npos) continue;
        std::string label = line.substr(6, equals - 6);
        label.erase(label.find_last_not_of(' ') + 1);
        const std::string value = line.substr(equals + 3);
        if (value == "true" || value == "false") told[{section, label}] = value == "true";
    }
    return told;
}

// The value of "key": "VALUE" or "key": VALUE in one line of JSON.
std::string member(const std::string& line, const std::string& key) {
    const std::size_t at = line.find("\"" + key + "\": ");
    if (at == std::string::npos) return "";
    std::size_t from = at + key.size() + 4;
    const bool quoted = line[from] == '"';
    from += quoted ? 1 : 0;
    return line.substr(from, line.find(quoted ? "\"" : ",", from) - from);
}

struct ProgramControls {
    std::string vendor;
    std::map<std::pair<std::string, std::string>, bool> reported;  // (vendor, name), the controls shown
};

ProgramControls program_controls(const std::vector<std::string>& under) {
    std::vector<std::string> args = under;
    args.insert(args.end(), {QUORIX_PROGRAM, "--speculation", "--json"});
    ProgramControls out;
    std::istringstream in(run(args));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("  \"vendor\": ", 0) == 0) out.vendor = member(line, "vendor");
        if (line.find("{\"name\": ") == std::string::npos) continue;
        out.reported[{member(line, "vendor"), member(line, "name")}] = member(line, "reported") == "true";
    }
    return out;
}

TEST(LiveControls, AsCpuidNamesThem) {
    if (!have("cpuid")) GTEST_SKIP() << "no cpuid";
    struct Line {
        const char* section;
        const char* label;
        const char* control;
        const char* vendor;
    };
    constexpr const char* Leaf7 = "extended feature flags (7):";
    constexpr const char* Sizes = "Extended Feature Extensions ID (0x80000008/ebx):";
    constexpr const char* Features2 = "Extended Feature 2 (0x80000021):";
    const Line lines[] = {
        {Leaf7, "IA32_MCU_OPT_CTRL SRBDS mitigation MSR", "SRBDS_CTRL", "Intel"},
        {Leaf7, "VERW MD_CLEAR microcode support", "MD_CLEAR", "Intel"},
        {Leaf7, "RTM transaction always aborts", "RTM_ALWAYS_ABORT", "Intel"},
        {Leaf7, "IA32_TSX_FORCE_ABORT MSR", "TSX_FORCE_ABORT", "Intel"},
        {Leaf7, "IBRS/IBPB: indirect branch restrictions", "SPEC_CTRL", "Intel"},
        {Leaf7, "STIBP: 1 thr indirect branch predictor", "STIBP", "Intel"},
        {Leaf7, "L1D_FLUSH: IA32_FLUSH_CMD MSR", "L1D_FLUSH", "Intel"},
        {Leaf7, "IA32_ARCH_CAPABILITIES MSR", "ARCH_CAPABILITIES", "Intel"},
        {Leaf7, "IA32_CORE_CAPABILITIES MSR", "CORE_CAPABILITIES", "Intel"},
        {Leaf7, "SSBD: speculative store bypass disable", "SSBD", "Intel"},
        {Sizes, "IBPB: indirect branch prediction barrier", "IBPB", "AMD"},
        {Sizes, "IBRS: indirect branch restr speculation", "IBRS", "AMD"},
        {Sizes, "STIBP: 1 thr indirect branch predictor", "STIBP", "AMD"},
        {Sizes, "CPU prefers: IBRS always on", "IBRS_ALWAYS_ON", "AMD"},
        {Sizes, "CPU prefers: STIBP always on", "STIBP_ALWAYS_ON", "AMD"},
        {Sizes, "IBRS preferred over software solution", "IBRS_PREFERRED", "AMD"},
        {Sizes, "IBRS provides same mode protection", "IBRS_SAME_MODE", "AMD"},
        {Sizes, "SSBD: speculative store bypass disable", "SSBD", "AMD"},
        {Sizes, "virtualized SSBD", "VIRT_SSBD", "AMD"},
        {Sizes, "SSBD fixed in hardware", "SSB_NO", "AMD"},
        {Sizes, "PSFD: predictive store forward disable", "PSFD", "AMD"},
        {Sizes, "not vulnerable to branch type confusion", "BTC_NO", "AMD"},
        {Features2, "LFENCE always serializing", "LFENCE_ALWAYS_SERIALIZING", "AMD"},
        {Features2, "automatic IBRS", "AUTOMATIC_IBRS", "AMD"},
    };
    // This processor, and a model of each vendor's: its own controls all
    // shown, the other's only where set.
    std::vector<std::vector<std::string>> runs = {{}};
    const char* qemu_skip = std::getenv("QUORIX_QEMU_SKIP");
    if ((qemu_skip == nullptr || *qemu_skip == '\0') && have("qemu-x86_64"))
        runs.insert(runs.end(), {{"qemu-x86_64", "-cpu", "Skylake-Server"}, {"qemu-x86_64", "-cpu", "EPYC-Rome"}});
    for (const std::vector<std::string>& under : runs) {
        SCOPED_TRACE(under.empty() ? "this processor" : under.back());
        const std::map<std::pair<std::string, std::string>, bool> told = cpuid_lines(under);
        const ProgramControls ours = program_controls(under);
        const quorix::VendorKind own = quorix::speculation_vendor(
            ours.vendor == "GenuineIntel" ? quorix::VendorKind::Intel
            : ours.vendor == "AuthenticAMD" || ours.vendor == "HygonGenuine" ? quorix::VendorKind::Amd
                                                                             : quorix::VendorKind::Unknown);
        for (const quorix::SpeculationControl& c : quorix::SpeculationControls) {
            const std::string vendor = c.vendor == quorix::VendorKind::Intel ? "Intel" : "AMD";
            const auto shown = ours.reported.find({vendor, c.name});
            if (c.vendor == own) {
                EXPECT_NE(shown, ours.reported.end()) << vendor << ":" << c.name << " not shown";
            } else if (shown != ours.reported.end()) {
                EXPECT_TRUE(shown->second) << vendor << ":" << c.name << " shown on a part of another vendor";
            }
        }
        int compared = 0;
        for (const Line& l : lines) {
            const auto found = told.find({l.section, l.label});
            if (found == told.end()) continue;  // a section this processor's cpuid leaves out
            const auto shown = ours.reported.find({l.vendor, l.control});
            EXPECT_EQ(shown != ours.reported.end() && shown->second, found->second)
                << l.vendor << ":" << l.control << ": cpuid -1 says " << l.label;
            ++compared;
        }
        EXPECT_GE(compared, 10) << "cpuid -1 printed too few of the lines";
    }
}
#endif

}  // namespace
