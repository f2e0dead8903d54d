#pragma once

#include <cstdint>
#include <span>

// One row of a table that turns a device's event or status bits into state codes.
struct StateBit {
    uint32_t bit;
    uint32_t state;
};

// Walks the table in row order, examining at most `capacity` rows, and appends the state of
// every row whose bit is set in `bits`. Returns the number of states stored.
int32_t CollectStates(std::span<const StateBit> table, uint32_t bits, uint32_t* states, int32_t capacity);
