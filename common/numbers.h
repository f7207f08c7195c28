// Numbers typed by the user. "Automatic base": leading blanks and one sign are
// accepted, "0x"/"0X" selects hexadecimal, a leading 0 octal, else decimal; the
// whole text must be consumed (an empty text reads as 0). Values beyond the
// type saturate at its limit; a minus sign before an unsigned number gives the
// two's complement.
#pragma once

#include <cstdint>

enum class NumStatus { OK, INVALID, OUT_OF_RANGE };

bool parse_u32(const char* text, uint32_t& out);
bool parse_i32(const char* text, int32_t& out);
bool parse_u64(const char* text, uint64_t& out);
bool parse_i64(const char* text, int64_t& out);

// The same readings with their verdict: INVALID for a text that is not a
// number, OUT_OF_RANGE for a value beyond the type (the value then saturated
// as above). A minus sign before an unsigned number fits while its magnitude does.
NumStatus parse_auto_u32(const char* text, uint32_t& out);
NumStatus parse_auto_i32(const char* text, int32_t& out);
NumStatus parse_auto_u64(const char* text, uint64_t& out);
NumStatus parse_auto_i64(const char* text, int64_t& out);

// Hexadecimal with an optional "0x"/"0X"; the whole text must be consumed and the
// value must fit (OUT_OF_RANGE otherwise, the value then being the type's maximum).
NumStatus parse_hex_u64(const char* text, uint64_t& out);
NumStatus parse_hex_u32(const char* text, uint32_t& out);

// Decimal digits only, as peers write numbers on a wire: no blanks, sign or
// prefix, the whole text consumed, the value within 32 bits.
bool parse_dec_u32(const char* text, uint32_t& out);
