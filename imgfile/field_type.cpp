/*
 * Looks up the number and byte size of a replaceable field in one small table.
 */
#include "imgfile/field_type.h"

#include "imgfile/img_records.h"

namespace {

const struct {
    const char* name;
    int type;
    uint32_t size;
} FIELDS[] = {{img::FIELD_SIGNATURE, FIELD_SIGNATURE, 4}, {img::FIELD_GUIDS, FIELD_GUIDS, 32},
              {img::FIELD_GUID, FIELD_GUID, 8},           {img::FIELD_SYSGUID, FIELD_SYSGUID, 8},
              {img::FIELD_BSN, FIELD_BSN, 64},             {img::FIELD_VSD, FIELD_VSD, 208}};

}  // namespace

uint32_t field_size(int type) {
    for (const auto& f : FIELDS)
        if (f.type == type) return f.size;
    return 0;
}

// The match is exact, case included. CRC is not in the table, so it gives 0, which no field uses
// because the numbers start at 1.
int field_type(std::string_view name) {
    for (const auto& f : FIELDS)
        if (name == f.name) return f.type;
    return 0;
}
