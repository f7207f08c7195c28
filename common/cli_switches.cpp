/*
 * Holds the untemplated steps of the switch walk: matching a word, splitting a keyword argument
 * and naming a switch whose value is missing.
 */
#include "common/cli_switches.h"

namespace cli {

bool Match::operator()(std::string_view name, std::string_view typed) const {
    switch (kind) {
    case EXACT: return typed == name;
    case LEADING: return typed.size() >= n && typed.size() <= name.size() && name.starts_with(typed);
    // substr stops at the end of a short word, so "-" against first(2) compares as "-" and fails.
    case FIRST: return typed.substr(0, n) == name.substr(0, n);
    case HOLDING: return typed.find(char(n)) != std::string_view::npos;
    }
    return false;
}

std::vector<std::string> Args::rest() const {
    return at_ < argc_ ? std::vector<std::string>(argv_ + at_ + 1, argv_ + argc_) : std::vector<std::string>{};
}

std::string shown_name(const char* name, const char* shown, const std::string& key, Form form) {
    // Compares addresses, so a row must point at AS_TYPED itself; equal text elsewhere does not
    // count.
    if (shown == AS_TYPED) return key;
    if (shown) return shown;
    return form == Form::KEYWORDS ? std::string("-") + name : std::string(name);
}

bool split_keyword(std::string_view arg, std::string& key, std::string& value) {
    const size_t body = arg.find_first_not_of('-');
    arg.remove_prefix(body == std::string_view::npos ? arg.size() : body);
    // The first "=" splits: "-a=b=c" gives key "a", value "b=c".
    const size_t eq = arg.find('=');
    key = std::string(arg.substr(0, eq));
    value = eq == std::string_view::npos ? std::string() : std::string(arg.substr(eq + 1));
    return eq != std::string_view::npos;
}

}  // namespace cli
