// The machine as a picture: a self-contained SVG of nested boxes (package,
// die, module, the shared caches, cores, logical processors), for a person
// who would rather look than read --topology's lines.
#ifndef QUORIX_QUORIX_TOPOLOGY_SVG_H
#define QUORIX_QUORIX_TOPOLOGY_SVG_H

#include <cstdint>

#include "gaps.h"
#include "hypervisor.h"
#include "identity.h"
#include "line_block.h"
#include "machine.h"
#include "microarchitecture.h"
#include "text_layout.h"

namespace quorix {

enum class BoxKind : std::uint8_t { Machine, Package, Die, Module, Cache, Core, Processor };

// One box of the picture: what it stands for, where it hangs, and its place
// and size (relative to its parent's top left corner) once laid out.
// No member initialisers: the room of boxes is then zeros in static
// storage, not 400 KB of the program's file; a box is set whole when laid
// out (EmptyBox).
struct PictureBox {
    BoxKind kind;
    std::uint32_t key;   // the package, die, module or core ID; the cache's or processor's index
    std::int32_t parent;
    std::int32_t first;  // first child
    std::int32_t last;
    std::int32_t next;   // next sibling
    std::int32_t children;
    std::int32_t x, y, width, height;
};
constexpr PictureBox EmptyBox{BoxKind::Machine, 0, -1, -1, -1, -1, 0, 0, 0, 0, 0};

// The boxes of a machine at most: the root, a package, die, module, core and
// processor for each processor, and every cache instance.
constexpr int PictureBoxCapacity = 1 + 5 * MachineCapacity + CacheInstanceCapacity;

// The room a picture is laid out in (about 300 KB): keep it in static
// storage.
struct PictureRoom {
    PictureBox boxes[PictureBoxCapacity];
    int count;
};

// The picture of the machine, the title its first line (vendor,
// microarchitecture, product line, hypervisor).
void WriteTopologySvg(LineBlock& out, const Machine& machine, const char* title, PictureRoom& room);

// "GenuineIntel, Alder Lake (Golden Cove + Gracemont), Core 12th generation,
// no hypervisor": what the processor of view is, in one line.
template <class View>
text_layout::Phrase PictureTitle(View& view, const Gaps& gaps) {
    return text_layout::composed([&](LineBlock& text) {
        text.escaped(identity_of(view).vendor).text(", ");
        const Watched<Microarchitecture> m = watched(view, gaps, [](auto& v) { return microarchitecture(v); });
        if (m.unknown || !m.value.known) {
            text.text("microarchitecture unknown");
        } else {
            char core[MicroarchitectureTextBytes];
            core_text(m.value, core, sizeof core);
            text.escaped(core);
            if (m.value.product_line != nullptr) text.text(", ").escaped(m.value.product_line);
        }
        const Watched<Hypervisor> h = watched(view, gaps, [](auto& v) { return hypervisor_of(v); });
        if (h.unknown || !h.value.present) {
            text.text(h.unknown ? ", hypervisor unknown" : ", no hypervisor");
        } else {
            char name[64];
            hypervisor_text(h.value, name, sizeof name);
            text.text(", hypervisor ").escaped(name);
        }
    });
}

}  // namespace quorix

#endif
