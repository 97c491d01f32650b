// The snapshot class in brief: the shared snapshot, a field by its code and a
// walk through the field catalogue.
#include <cstdio>

#include <quorix/field_table.h>
#include <quorix/quorix.h>
#include <quorix/quorix_version.h>

int main() {
    // The first call executes CPUID for every leaf; everything after it reads
    // the stored records.
    const quorix::QUORIX& cpu = quorix::QUORIX::Shared();
    std::printf("QUORIX %s\n", QUORIX_VERSION);
    std::printf("vendor: %s\n", cpu.Vendor());
    std::printf("brand: %s\n", cpu.BrandTrim());
    // Usable levels take the operating system into account; Hw* do not.
    std::printf("SSE: %s, hardware %s\n", quorix::SseLevelText[cpu.SSE()],
                quorix::SseLevelText[cpu.HwSSE()]);
    std::printf("AVX: %s, hardware %s\n", quorix::AvxLevelText[cpu.AVX()],
                quorix::AvxLevelText[cpu.HwAVX()]);

    // Any bit field by its code: leaf 7, sub-leaf 0, EBX bit 16 is AVX512F.
    const quorix::FieldCode avx512f = quorix::field_bit(0x7, 0, quorix::EBX, 16);
    std::printf("AVX512F: %u\n", static_cast<unsigned>(cpu.Field(avx512f)));

    // The catalogue: the named flags of leaf 1 that this processor sets.
    for (const quorix::FieldDescriptor& field : quorix::FieldTable)
        if (quorix::field_leaf(field.code) == 0x1 && quorix::field_width(field.code) == 1 &&
            cpu.Field(field.code) != 0)
            std::printf("%08X %s\n", static_cast<unsigned>(field.code), field.name);
    return 0;
}
