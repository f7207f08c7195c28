// The register lists vdtdump reads, one per device family.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Consecutive CR-space words starting at `first`.
struct RegisterRun {
    uint32_t first;
    uint32_t words;
};

// Table 1..5 as its runs in reading order; empty for any other number.
std::span<const RegisterRun> dump_table_runs(int table);

// Table 1..5 as the addresses read, in order.
std::vector<uint32_t> dump_table(int table);
