// Every text that the firmware source reader leaves as an error text; the image
// creator prints them. Typed texts, not macros: they keep to their namespace,
// and the compiler still checks printf arguments against them.
#pragma once

namespace fwgen_source_msg {

// Opening and reading the file.
inline constexpr char ERR_OPEN[] = "Can't open file \"%s\": %s";
inline constexpr char ERR_READ[] = "Can't read file \"%s\": %s";
inline constexpr char ERR_OPEN_COMPRESSED[] = "Can't open compressed file \"%s\": %s";
inline constexpr char ERR_READ_COMPRESSED[] = "Can't read compressed file \"%s\": %s";
inline constexpr char ERR_INVALID_FORMAT[] = "File \"%s\" has invalid format.";
inline constexpr char ERR_BAD_STAMP[] = "Bad FW file stamp. Expected \"%s\", found \"%s\"";

// Sections, by file and line.
inline constexpr char ERR_BINARY_FORMAT[] = "File: %s, Line:%d - invalid binary section format";
inline constexpr char ERR_LINE_TOO_LONG[] = "File: %s, Line:%d - line longer than %zu characters.";
inline constexpr char ERR_NESTED[] = "File: %s, Line:%d - nested sections not allowed.";
inline constexpr char ERR_UNMATCHED_END[] = "File: %s, Line:%d - unmatched sections end.";
inline constexpr char ERR_UNMATCHED_TAGS[] = "File: %s, Line:%d - unmatched section/bsection tags";
inline constexpr char ERR_ATTR_OMITTED[] = "File: %s, Line:%d - \"%s\" is omitted.";
inline constexpr char ERR_ATTR_INVALID[] = "File: %s, Line:%d - \"%s\" is invalid.";
inline constexpr char ERR_NOT_CRSTART[] =
    "Internal error: MultiFile::get_section_header_cr can be called for crstart attribute only. "
    "Was called for %s attr.\n";

}  // namespace fwgen_source_msg
