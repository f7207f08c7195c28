// The image creator's command line: switches (abbreviated to any prefix that
// selects the first switch in table order), values after "=" or as the next
// argument, and parameter assignments "-GROUP.name[,GEO] value".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fwgen/front/device_table.h"
#include "fwgen/params/run_settings.h"

struct FwgenOptions {
    std::optional<std::string> fw_path;
    std::vector<std::string> conf_paths;  // in command-line order
    std::optional<std::string> image_path;
    std::optional<std::string> format_keyword;
    std::optional<std::string> exp_rom_path;
    std::optional<std::string> user_data_path;
    std::optional<std::string> wrconf_path;
    bool wrconf_no_defaults = false;
    std::optional<std::string> perl_path;
    uint32_t device_id = SWITCH_DEV_ID;
    bool failsafe_requested = true;
    bool conf_section = true;
    bool info_section = true;
    bool vsd_swap = true;
    bool print_refnames = false;
    bool fwver_only = false;
    bool warnings = true;
    // (parameter text, value), in command-line order.
    std::vector<std::pair<std::string, std::string>> assignments;
};

enum class ParseEnd {
    RUN,     // options complete: go on with the run
    DONE,    // help or version printed: end with status 0
    FAILED,  // a message said why: end with status 1
};

// Parses argv[1..]; what is to be printed (usage, version, the error) is left in said.
ParseEnd parse_command_line(int argc, const char* const* argv, FwgenOptions& options, std::string& said);

// The usage text with the program's name.
std::string usage_text(const char* program);
