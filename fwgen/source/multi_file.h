// The firmware source file: a stamped, line-oriented text of named binary and
// text sections, plain or gzip-compressed, read whole into memory.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/last_error.h"
#include "devaccess/device_catalog.h"
#include "fwgen/source/source_section.h"

class SourceLines;

class MultiFile : public LastError {
public:
    // The switch device, whose binary sections carry no crstart.
    static constexpr int32_t SWITCH_DEVICE = devaccess::VT47396;

    explicit MultiFile(int32_t device);

    // Reads every section of the file, replacing earlier ones. False with the
    // reason in err(); sections read before the failure stay but are not to be used.
    bool read(const std::string& path);
    // The section of that name, or nullptr.
    const SourceSection* find(const std::string& name) const;
    // The same, writable: the image side places parameter values into executables.
    SourceSection* find(const std::string& name);
    // Names of all binary sections, in name order.
    std::vector<std::string> binary_names() const;
    // Names of the binary sections that initialise CR-space, in name order.
    std::vector<std::string> crspace_names() const;
    // Reads the crstart attribute of an opening tag: BOOT0, BOOT2, BOOT3 or a number.
    bool get_section_header_cr(int32_t line_no, std::string_view line, const char* attr, uint32_t& value);

    const std::string& path() const { return path_; }
    const std::string& stamp() const { return stamp_; }
    int32_t device() const { return device_; }

private:
    bool read_lines(SourceLines& in);
    // Value of attribute attr="..." anywhere in the line.
    bool get_attr(int32_t line_no, std::string_view line, const char* attr, std::string& value);
    bool get_number_attr(int32_t line_no, std::string_view line, const char* attr, uint32_t& value);
    bool to_number(int32_t line_no, const std::string& text, const char* attr, uint32_t& value);
    bool open_section(int32_t line_no, std::string_view line, bool binary);
    bool close_section(int32_t line_no, bool binary);

    std::map<std::string, SourceSection> sections_;
    std::string path_;
    std::string stamp_;
    int32_t device_;

    // The section between its opening and closing tags.
    SourceSection open_;
    bool has_open_ = false;
    // The bytes of the open binary section. The buffer keeps its capacity from
    // one section to the next, so that a large source grows it only a few
    // times instead of once per doubling of every section.
    std::vector<uint8_t> bytes_;
};
