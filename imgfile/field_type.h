// The fields a burner fills with the target device's own values, as the
// REPLACE directives of a text image name them, numbered as the remote burner
// numbers them when it asks for a device's value.
#pragma once

#include <cstdint>
#include <string_view>

enum FieldType : int { FIELD_SIGNATURE = 1, FIELD_GUIDS, FIELD_GUID, FIELD_SYSGUID, FIELD_BSN, FIELD_VSD };

// Bytes a field of the type occupies; 0 for an unknown type.
uint32_t field_size(int type);
// The type a REPLACE directive names; 0 for a name that no field has.
int field_type(std::string_view name);
