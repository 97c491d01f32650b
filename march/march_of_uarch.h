// The -march name GCC gives a product line of the microarchitecture table:
// the gcc_march column of its rows (uarch_table.h), where it names a row of
// march_table.h. Lines GCC has no name of its own for have none (best_march
// then takes the newest name of the vendor's line, or an x86-64 level); the
// 32-bit names of the column are march32.h's.
#ifndef QUORIX_MARCH_MARCH_OF_UARCH_H
#define QUORIX_MARCH_MARCH_OF_UARCH_H

#include "march_table.h"
#include "uarch_table.h"

namespace quorix {

namespace march_detail {
constexpr bool same(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    return *a == *b;
}
// The index of the first row of a product line, or -1. (By index, not by
// address: GCC's sanitizer builds do not fold pointer comparisons in
// constant expressions.)
constexpr int first_row_of_line(const char* line) {
    for (std::size_t i = 0; i < uarch_rows::RowCount; ++i)
        if (same(uarch_rows::Rows[i].product_line, line)) return static_cast<int>(i);
    return -1;
}
// The rows of one product line give it one name, so that the line alone
// (what Microarchitecture carries) finds it.
constexpr bool one_name_a_line() {
    for (std::size_t i = 0; i < uarch_rows::RowCount; ++i) {
        const UarchRow& first = uarch_rows::Rows[first_row_of_line(uarch_rows::Rows[i].product_line)];
        if (!same(first.gcc_march, uarch_rows::Rows[i].gcc_march)) return false;
    }
    return true;
}
}  // namespace march_detail
static_assert(march_detail::one_name_a_line(), "the rows of a product line give it one -march name");

// The x86-64 -march name of a row, or null (none, or a 32-bit one).
constexpr const char* march_of_uarch(const UarchRow& row) {
    return march_row_index(row.gcc_march) >= 0 ? row.gcc_march : nullptr;
}

// The -march name of a product line, or null.
constexpr const char* march_of_product_line(const char* product_line) {
    if (product_line == nullptr) return nullptr;
    const int i = march_detail::first_row_of_line(product_line);
    return i < 0 ? nullptr : march_of_uarch(uarch_rows::Rows[i]);
}

}  // namespace quorix

#endif
