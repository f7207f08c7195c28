// A parameter's values, one per GEO id, in the order of each id's first assignment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The GEO id that stands for no particular board position.
constexpr uint32_t DEFAULT_GEO = 0xFFFFFFFF;

struct ParamValue {
    uint32_t value32 = 0;  // uns, int (two's complement), enum value, bool 0/1
    uint64_t value64 = 0;  // uns64, int64
    std::string text;      // ascii text, or the enumerator name of an enum value
    std::string source;    // where the value came from; non-empty marks it assigned
    int32_t line = -1;     // line in the source, -1 when there is none
    bool user_set = false; // set by the user: expressions leave it alone
};

class GeoValues {
public:
    // The entry for the id, or nullptr.
    ParamValue* find(uint32_t geo);
    const ParamValue* find(uint32_t geo) const;
    // The entry for the id, appended as a fresh entry when absent.
    ParamValue& find_or_add(uint32_t geo);

    // Ids in order of first assignment, and the entries parallel to them.
    const std::vector<uint32_t>& geos() const { return geos_; }
    size_t size() const { return geos_.size(); }
    ParamValue& value_at(size_t i) { return values_[i]; }
    const ParamValue& value_at(size_t i) const { return values_[i]; }

private:
    std::vector<uint32_t> geos_;
    std::vector<ParamValue> values_;
};
