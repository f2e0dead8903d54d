/*
 * Collects the state codes of set bits from a table. A negative capacity counts as zero, and a
 * capacity of 3 examines only the first 3 rows.
 */
#include "connector/io/StateTable.h"

#include <algorithm>

int32_t CollectStates(std::span<const StateBit> table, uint32_t bits, uint32_t* states, int32_t capacity) {
    const size_t rows = std::min(table.size(), static_cast<size_t>(std::max(capacity, 0)));
    int32_t count = 0;
    for (const StateBit& row : table.first(rows)) {
        if ((bits & row.bit) != 0) {
            states[count++] = row.state;
        }
    }
    return count;
}
