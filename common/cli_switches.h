// The command-line kit's switches. A tool describes its switches as a table of
// rows and passes in its own texts; the kit walks the arguments, matches each
// against the rows in table order, takes the switch's value and words what went
// wrong. What a switch does stays with the tool: the kit hands the matched row
// to the tool's `apply`, which answers GO_ON or the exit status that ends the run.
//
// Two forms of command line are in use:
// - word form: "tool [switches...] <command> [parameters...]"; each argument
//   that begins with "-" is compared as a whole with the names ("-device"),
//   a value is the next argument, and the first argument without a "-" is the
//   command word;
// - keyword form: "tool [switches...]"; every argument is a switch, all its
//   leading dashes go, the rest up to a "=" is the key compared with the names
//   ("fw"), and a value follows the "=" or is the next argument.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/last_error.h"

namespace cli {

// What `apply` answers to go on with the next argument; any other answer is
// the exit status of the run.
inline constexpr int GO_ON = -1;

// How a typed word selects a switch.
struct Match {
    enum Kind { EXACT, LEADING, FIRST, HOLDING };
    Kind kind;
    size_t n;  // LEADING: the fewest characters; FIRST: how many are compared; HOLDING: the character

    bool operator()(std::string_view name, std::string_view typed) const;
};
// The whole word equals the name.
constexpr Match exact() { return {Match::EXACT, 0}; }
// The word is a leading part of the name, at least `at_least` characters long.
constexpr Match leading(size_t at_least) { return {Match::LEADING, at_least}; }
// The word's first n characters are the name's; whatever follows does not count.
constexpr Match first(size_t n) { return {Match::FIRST, n}; }
// Any word that holds the character; the name is not compared.
constexpr Match holding(char c) { return {Match::HOLDING, size_t(static_cast<unsigned char>(c))}; }

// A row's `shown` that names the switch as the user typed it (in the keyword
// form: its key, without the dashes and the value).
inline constexpr char AS_TYPED[] = "(as typed)";

template <class Action>
struct Switch {
    const char* name;
    Match match;
    bool takes_value;
    Action action;
    // How a missing value's message names the switch; null: as it is written
    // on a command line (the name, with a "-" before it in the keyword form).
    const char* shown = nullptr;
};

// The texts a tool passes in; each is a printf format.
struct SwitchTexts {
    const char* invalid_switch;  // %s: the argument as typed
    const char* missed_value;    // %s: the switch as its row shows it
    const char* unexpected;      // keyword form, %s: an argument without a leading "-"
};

// The arguments after the program path, read one at a time; a switch's `apply`
// may take further ones (a switch with several values).
class Args {
public:
    Args(int argc, const char* const* argv) : argc_(argc), argv_(argv) {}

    const char* program() const { return argv_[0]; }
    bool here() const { return at_ < argc_; }
    const char* current() const { return argv_[at_]; }
    bool has_next() const { return at_ + 1 < argc_; }
    // Moves to the next argument and returns it.
    const char* next() { return argv_[++at_]; }
    void advance() { ++at_; }
    // The arguments after the current one.
    std::vector<std::string> rest() const;

private:
    int argc_;
    const char* const* argv_;
    int at_ = 1;
};

// What the kit found in one argument.
struct Given {
    const char* typed;  // the argument as typed
    std::string key;    // keyword form: without its dashes and value; word form: as typed
    std::string value;  // the switch's value; empty when it takes none
};

enum class Form { WORDS, KEYWORDS };

// A word-form command line: the options its switches filled, and the command
// word with the parameters after it.
template <class Options>
struct CommandLine {
    Options options;
    bool has_command = false;
    std::string command;  // as typed; empty when none
    std::vector<std::string> params;

    // Takes the current argument, if any, as the command word and the rest as its parameters.
    void take_command(const Args& args) {
        if (!args.here()) return;
        has_command = true;
        command = args.current();
        params = args.rest();
    }
};

// How a missing value's message names this switch.
std::string shown_name(const char* name, const char* shown, const std::string& key, Form form);
// The key of a keyword-form argument and, after a "=", its value.
bool split_keyword(std::string_view arg, std::string& key, std::string& value);

template <class Action>
const Switch<Action>* find_switch(std::span<const Switch<Action>> table, std::string_view typed) {
    for (const Switch<Action>& row : table)
        if (row.match(row.name, typed)) return &row;
    return nullptr;
}

// Walks the switches from the current argument on and calls
// apply(row, given, args) for each; in the word form it stops at the command
// word, which is then current. Answers GO_ON when the switches are done, else
// the exit status: apply's, or 1 with the kit's own message left in `said`.
template <class Action, class Apply>
int parse_switches(Form form, Args& args, std::span<const Switch<Action>> table, const SwitchTexts& texts,
                   std::string& said, Apply&& apply) {
    for (; args.here(); args.advance()) {
        const char* typed = args.current();
        if (typed[0] != '-') {
            if (form == Form::WORDS) break;
            said = format_text(texts.unexpected, typed);
            return 1;
        }
        Given given{typed, typed, {}};
        const bool has_value = form == Form::KEYWORDS && split_keyword(typed, given.key, given.value);
        const Switch<Action>* row = find_switch(table, given.key);
        if (!row) {
            said = format_text(texts.invalid_switch, typed);
            return 1;
        }
        if (!row->takes_value) {
            given.value.clear();
        } else if (!has_value) {
            if (!args.has_next()) {
                said = format_text(texts.missed_value, shown_name(row->name, row->shown, given.key, form).c_str());
                return 1;
            }
            given.value = args.next();
        }
        const int status = apply(*row, given, args);
        if (status != GO_ON) return status;
    }
    return GO_ON;
}

}  // namespace cli
