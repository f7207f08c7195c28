/*
 * Keeps ids and values at the same index in two vectors and finds an id by linear scan.
 */
#include "fwgen/params/geo_values.h"

ParamValue* GeoValues::find(uint32_t geo) {
    for (size_t i = 0; i < geos_.size(); ++i)
        if (geos_[i] == geo) return &values_[i];
    return nullptr;
}

const ParamValue* GeoValues::find(uint32_t geo) const { return const_cast<GeoValues*>(this)->find(geo); }

ParamValue& GeoValues::find_or_add(uint32_t geo) {
    if (ParamValue* v = find(geo)) return *v;
    // Appending may move the entries, so earlier pointers and references go stale.
    geos_.push_back(geo);
    values_.emplace_back();
    return values_.back();
}
