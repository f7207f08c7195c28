/*
 * Turns configuration files into parameter assignments. A board file goes straight to the
 * parameter store; an .ini file runs through IniParser, which calls on_group() and on_param() as
 * it meets lines. on_group() keeps the current group and its GEO id, and on_param() joins them
 * with the name, looks the parameter up in the store and assigns the value as the user's. read()
 * sets the store pointer before parsing starts, since on_param() needs it.
 */
#include "fwgen/params/conf_file_reader.h"

#include <strings.h>

#include <cstring>
#include <vector>

#include "common/numbers.h"
#include "fwgen/params/param_db.h"
#include "fwgen/params/param_messages.h"

namespace {

// Sections of this group describe the file itself and assign nothing.
constexpr char INFO_GROUP[] = "CONF_FILE_INFO";

// There is at least one part, even for empty text, so parts[0] is valid; "IB," gives "IB" and an
// empty second part.
std::vector<std::string> split_commas(const std::string& text) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == ',') parts.emplace_back();
        else parts.back() += c;
    }
    return parts;
}

// -1 is DEFAULT_GEO; a number beyond the signed limits is refused rather than
// taken as another board position.
bool parse_geo(const std::string& text, uint32_t& geo) {
    int32_t v = 0;
    if (parse_auto_i32(text.c_str(), v) != NumStatus::OK) return false;
    geo = static_cast<uint32_t>(v);
    return true;
}

}  // namespace

std::string conf_suffix(const std::string& path) {
    if (path.size() < 4) return "";
    std::string suffix = path.substr(path.size() - 4);
    // tolower() is undefined for negative values other than EOF, which a plain char may hold;
    // hence the cast.
    for (char& c : suffix) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return suffix;
}

bool ConfFileReader::read(const std::string& path, ParamDb& db) {
    const std::string suffix = conf_suffix(path);
    if (suffix == ".brd") return db.read_board_file(path) || fail_text(db.err_text());
    if (suffix != ".ini") return fail(fwgen_params_msg::UNSUPPORTED_SUFFIX, path.c_str());
    db_ = &db;
    // The reader can be used again, so the group of the last file must not carry over.
    group_.clear();
    group_geo_ = DEFAULT_GEO;
    return IniParser::read(path);
}

bool ConfFileReader::on_group(const std::string& group) {
    const std::vector<std::string> parts = split_commas(group);
    if (parts.size() > 2) return fail(fwgen_params_msg::INI_GROUP_NAME, path_.c_str(), line_, group.c_str());
    group_ = parts[0];
    group_geo_ = DEFAULT_GEO;
    if (parts.size() == 2 && !parse_geo(parts[1], group_geo_))
        return fail(fwgen_params_msg::INI_GROUP_GEO, path_.c_str(), line_, parts[1].c_str(), parts[0].c_str());
    return true;
}

bool ConfFileReader::on_param(const std::string& name, const std::string& value) {
    const char* f = path_.c_str();
    // This comes before the name is split, so a line such as x,1,2,3 = y passes here.
    if (group_ == INFO_GROUP) return true;
    if (group_.empty()) return fail(fwgen_params_msg::INI_OUTSIDE_GROUP, f, line_, name.c_str());
    const std::vector<std::string> parts = split_commas(name);
    if (parts.size() > 2) return fail(fwgen_params_msg::INI_PARAM_NAME, f, line_, name.c_str());
    const std::string full_name = group_ + "." + parts[0];
    // An id on the name replaces the group's: under [IB,0x10], nodeguid_31_0,0x20 is set for 0x20
    // alone.
    uint32_t geo = group_geo_;
    if (parts.size() == 2 && !parse_geo(parts[1], geo))
        return fail(fwgen_params_msg::INI_PARAM_GEO, f, line_, parts[1].c_str(), parts[0].c_str());

    Param* param = db_->find(full_name);
    if (!param) return fail(fwgen_params_msg::INI_NOT_FOUND, f, line_, full_name.c_str());
    // An id written as -1 equals DEFAULT_GEO and passes for a parameter without GEO values.
    if (geo != DEFAULT_GEO && !param->allow_geo)
        return fail(fwgen_params_msg::INI_NO_GEO, f, line_, full_name.c_str(), geo);
    std::string text = value;
    const size_t end = text.find_last_not_of(" \t\r\n");
    text.resize(end == std::string::npos ? 0 : end + 1);
    if (!param->assign(text, "file \"" + path_ + "\"", line_, geo, true))
        return fail(fwgen_params_msg::INI_ASSIGN_FAILED, f, line_, full_name.c_str(), text.c_str(), param->err());
    return true;
}
