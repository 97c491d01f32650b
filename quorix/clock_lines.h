// The clock speeds and address sizes in the quorix program's summary and
// JSON: what CPUID states (clock_speeds.h, address_sizes.h), each figure
// with its source, and for the live system the operating system's own
// figures beside them.
#ifndef QUORIX_QUORIX_CLOCK_LINES_H
#define QUORIX_QUORIX_CLOCK_LINES_H

#include <cstdint>

#include "address_sizes.h"
#include "clock_speeds.h"
#include "gaps.h"
#include "hypervisor.h"
#include "identity_lines.h"
#include "json_emitter.h"
#include "line_block.h"
#include "live_leaves.h"
#include "platform.h"
#include "text_layout.h"

namespace quorix {

// The operating system's figures for its processors, in kHz (0: not
// given): the lowest minimum, the highest maximum and the highest base of
// every processor, as lscpu gives them.
struct SystemClocks {
    bool told = false;
    std::uint32_t minimum_khz = 0, maximum_khz = 0, base_khz = 0;
    const char* source = nullptr;
};

// What the clock answers read beyond the registers of the view.
struct ClockContext {
    // A recording: the operating system's figures are not the recorded
    // processor's, and are not read.
    bool recorded = false;
    // The hypervisor's timing leaf, where the view does not hold it (a
    // snapshot keeps no record of it).
    bool has_timing_leaf = false;
    RegSet timing_leaf = {};
    SystemClocks system;
};

inline SystemClocks system_clocks() {
    SystemClocks s;
    const std::uint32_t count = platform::system_processors();
    for (std::uint32_t p = 0; p < count && p < platform::MaxProcessorNumbers; ++p) {
        platform::ProcessorClocks c{};
        if (!platform::processor_clocks(p, c)) continue;
        s.told = true;
        s.source = c.source;
        if (c.minimum_khz != 0 && (s.minimum_khz == 0 || c.minimum_khz < s.minimum_khz)) s.minimum_khz = c.minimum_khz;
        if (c.maximum_khz > s.maximum_khz) s.maximum_khz = c.maximum_khz;
        if (c.base_khz > s.base_khz) s.base_khz = c.base_khz;
    }
    return s;
}

// The live processor's: the timing leaf executed where the hypervisor's
// range reaches it, and the system's figures.
inline ClockContext live_clock_context() {
    ClockContext c;
    LiveLeaves live;
    const Hypervisor h = hypervisor_of(live);
    c.has_timing_leaf = true;
    if (h.present && h.range_valid && h.largest_leaf >= clock_codes::TimingLeaf)
        c.timing_leaf = live.regs(clock_codes::TimingLeaf, 0);
    c.system = system_clocks();
    return c;
}

// A recording's: its timing leaf where it holds one, and no figures of a
// system.
inline ClockContext recorded_clock_context(const InfoRecord* records, std::int32_t count) {
    ClockContext c;
    c.recorded = true;
    c.has_timing_leaf = true;
    if (const InfoRecord* r = find_record(records, count, clock_codes::TimingLeaf, 0)) c.timing_leaf = r->regs;
    return c;
}

namespace clock_text {

// "2419.2 MHz": MHz to the kHz, without trailing zeros.
inline void Megahertz(LineBlock& out, std::uint64_t hz) {
    const std::uint64_t khz = (hz + 500) / 1000;
    out.decimal64(khz / 1000);
    const auto fraction = static_cast<std::uint32_t>(khz % 1000);
    if (fraction != 0) {
        const char digits[3] = {static_cast<char>('0' + fraction / 100), static_cast<char>('0' + fraction / 10 % 10),
                                static_cast<char>('0' + fraction % 10)};
        int shown = 3;
        while (shown > 1 && digits[shown - 1] == '0') --shown;
        out.character('.');
        for (int i = 0; i < shown; ++i) out.character(digits[i]);
    }
    out.text(" MHz");
}

constexpr const char* TimingSource = "hypervisor leaf 0x40000010";
constexpr const char* FrequencySource = "CPUID 0x16";
constexpr const char* AddressSource = "CPUID 0x80000008";
constexpr const char* NoRecordedSystem = "a recording holds none";
constexpr const char* SilentSystem = "the system gives none";
// The same in JSON, where the member stands without its label.
constexpr const char* NoRecordedSystemFigures = "a recording holds no figures of the operating system";
constexpr const char* SilentSystemFigures = "the operating system gives no figures";

// ", " between the figures of a line.
struct Figures {
    LineBlock& out;
    bool first = true;
    LineBlock& next() {
        if (!first) out.text(", ");
        first = false;
        return out;
    }
};

inline void FrequencyLine(LineBlock& out, const FrequencyLeafClocks& f) {
    Figures figures{out};
    if (f.base_mhz != 0) Megahertz(figures.next().text("base "), std::uint64_t{f.base_mhz} * 1000000u);
    if (f.maximum_mhz != 0) Megahertz(figures.next().text("maximum "), std::uint64_t{f.maximum_mhz} * 1000000u);
    if (f.bus_mhz != 0) Megahertz(figures.next().text("bus "), std::uint64_t{f.bus_mhz} * 1000000u);
    out.text(" (").text(FrequencySource).character(')');
}

inline void TscLine(LineBlock& out, const TscClock& t) {
    if (t.rule == CrystalRule::None) {
        out.text("TSC ").decimal(t.numerator).character('/').decimal(t.denominator);
        out.text(" x the crystal, which the processor does not state");
    } else {
        Megahertz(out.text("TSC "), t.tsc_hz);
        Megahertz(out.text(", crystal "), t.crystal_hz);
        out.text(" x ").decimal(t.numerator).character('/').decimal(t.denominator);
    }
    out.text(" (").text(crystal_rule_source(t.rule)).character(')');
}

inline void TimingLine(LineBlock& out, const HypervisorTiming& h) {
    Megahertz(out.text("TSC "), std::uint64_t{h.tsc_khz} * 1000u);
    if (h.bus_khz != 0) Megahertz(out.text(", bus "), std::uint64_t{h.bus_khz} * 1000u);
    out.text(" (").text(TimingSource).character(')');
}

inline void SystemLine(LineBlock& out, const SystemClocks& s) {
    Figures figures{out};
    if (s.minimum_khz != 0) Megahertz(figures.next().text("minimum "), std::uint64_t{s.minimum_khz} * 1000u);
    if (s.maximum_khz != 0) Megahertz(figures.next().text("maximum "), std::uint64_t{s.maximum_khz} * 1000u);
    if (s.base_khz != 0) Megahertz(figures.next().text("base "), std::uint64_t{s.base_khz} * 1000u);
    out.text(" (").text(s.source).character(')');
}

// Why a processor gives no address sizes.
inline void NoAddressSizes(LineBlock& out, const AddressSizes& sizes) {
    if (sizes.leaf)
        out.text("leaf ").prefixed_hex(address_codes::AddressLeaf).text(" states none");
    else
        out.text("the processor has no leaf ").prefixed_hex(address_codes::AddressLeaf);
}

}  // namespace clock_text

// The clocks of a view and its context, the timing leaf taken from the
// context where it carries one.
template <class View>
Watched<CpuidClocks> clocks_for(View& view, const Gaps& gaps, const ClockContext& context) {
    return watched(view, gaps, [&context](auto& v) {
        return cpuid_clocks(v, context.has_timing_leaf ? &context.timing_leaf : nullptr);
    });
}

// "clocks:", a line for each source of CPUID that states figures;
// "os clocks:", the system's figures (a line of its own: they are no answer
// of the processor's registers, and a recording holds none); "addresses:".
template <class View>
void WriteClockLines(LineBlock& out, View& view, const Gaps& gaps, const ClockContext& context) {
    using namespace clock_text;
    text_layout::Label(out, "clocks");
    const Watched<CpuidClocks> asked = clocks_for(view, gaps, context);
    bool first = true;
    auto line = [&]() -> LineBlock& {
        if (!first) out.character('\n').text(text_layout::Indent);
        first = false;
        return out;
    };
    if (asked.unknown) {
        line().text("unknown (");
        Gaps::why(out, asked.lacking);
        out.character(')');
    } else {
        const CpuidClocks& c = asked.value;
        if (c.frequencies.present) FrequencyLine(line(), c.frequencies);
        if (c.tsc.present) TscLine(line(), c.tsc);
        if (c.hypervisor.present) TimingLine(line(), c.hypervisor);
    }
    if (first) out.text("none in CPUID");
    out.character('\n');

    text_layout::Label(out, "os clocks");
    if (!context.recorded && context.system.told)
        SystemLine(out, context.system);
    else
        out.text("none (").text(context.recorded ? NoRecordedSystem : SilentSystem).character(')');
    out.character('\n');

    text_layout::Label(out, "addresses");
    const Watched<AddressSizes> sizes = watched(view, gaps, [](auto& v) { return address_sizes(v); });
    if (sizes.unknown) {
        out.text("unknown (");
        Gaps::why(out, sizes.lacking);
        out.character(')');
    } else if (!sizes.value.known) {
        out.text("unknown (");
        clock_text::NoAddressSizes(out, sizes.value);
        out.character(')');
    } else {
        out.decimal(sizes.value.physical_bits).text(" bits physical, ");
        out.decimal(sizes.value.linear_bits).text(" bits linear");
        if (sizes.value.guest_physical_bits != 0)
            out.text(", ").decimal(sizes.value.guest_physical_bits).text(" bits guest physical");
    }
    out.character('\n');
}

namespace clock_json {

inline void NumberOrNull(JsonEmitter& json, const char* key, std::uint64_t value) {
    json.key(key);
    if (value != 0)
        json.number(value);
    else
        json.null();
}

}  // namespace clock_json

// The members "clocks" and "address_sizes" of the object open in json.
template <class View>
void WriteClockMembers(JsonEmitter& json, View& view, const Gaps& gaps, const ClockContext& context) {
    using clock_json::NumberOrNull;
    const Watched<CpuidClocks> asked = clocks_for(view, gaps, context);
    const CpuidClocks& c = asked.value;
    json.key("clocks").begin_object();
    json.key("frequencies");
    if (!asked.unknown && c.frequencies.present) {
        json.begin_object(JsonLayout::Inline);
        NumberOrNull(json, "base_mhz", c.frequencies.base_mhz);
        NumberOrNull(json, "maximum_mhz", c.frequencies.maximum_mhz);
        NumberOrNull(json, "bus_mhz", c.frequencies.bus_mhz);
        json.key("source").string(clock_text::FrequencySource).end_object();
    } else {
        json.null();
    }
    json.key("tsc");
    if (!asked.unknown && c.tsc.present) {
        json.begin_object(JsonLayout::Inline);
        NumberOrNull(json, "hz", c.tsc.tsc_hz);
        NumberOrNull(json, "crystal_hz", c.tsc.crystal_hz);
        json.key("numerator").number(c.tsc.numerator).key("denominator").number(c.tsc.denominator);
        json.key("source").string(crystal_rule_source(c.tsc.rule)).end_object();
    } else {
        json.null();
    }
    json.key("hypervisor");
    if (!asked.unknown && c.hypervisor.present) {
        json.begin_object(JsonLayout::Inline).key("tsc_khz").number(c.hypervisor.tsc_khz);
        NumberOrNull(json, "bus_khz", c.hypervisor.bus_khz);
        json.key("source").string(clock_text::TimingSource).end_object();
    } else {
        json.null();
    }
    if (asked.unknown) ReasonMember(json, asked.lacking);
    json.key("system");
    if (!context.recorded && context.system.told) {
        json.begin_object(JsonLayout::Inline);
        NumberOrNull(json, "minimum_khz", context.system.minimum_khz);
        NumberOrNull(json, "maximum_khz", context.system.maximum_khz);
        NumberOrNull(json, "base_khz", context.system.base_khz);
        json.key("source").string(context.system.source).end_object();
    } else {
        json.null().key("system_reason").string(context.recorded ? clock_text::NoRecordedSystemFigures
                                                                 : clock_text::SilentSystemFigures);
    }
    json.end_object();

    const Watched<AddressSizes> sizes = watched(view, gaps, [](auto& v) { return address_sizes(v); });
    json.key("address_sizes");
    if (sizes.unknown || !sizes.value.known) {
        json.null().key("address_sizes_reason").string_of([&](LineBlock& text) {
            if (sizes.unknown)
                Gaps::why(text, sizes.lacking);
            else
                clock_text::NoAddressSizes(text, sizes.value);
        });
        return;
    }
    json.begin_object(JsonLayout::Inline);
    json.key("physical_bits").number(sizes.value.physical_bits).key("linear_bits").number(sizes.value.linear_bits);
    NumberOrNull(json, "guest_physical_bits", sizes.value.guest_physical_bits);
    json.key("source").string(clock_text::AddressSource).end_object();
}

}  // namespace quorix

#endif
