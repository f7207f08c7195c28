// The command-line kit's commands: a tool's command table as data (name,
// abbreviation, most parameters, input mask, handler, help entry), the lookup of
// a typed command word, and the two checks that run before any device or file
// is opened. The checks print through a sink in the texts the tool passes in.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/message_sink.h"

namespace cli {

// Bits of an input mask: what the user gave among a device and an image file.
enum Inputs : unsigned {
    INPUT_NONE = 1,
    INPUT_IMAGE = 2,
    INPUT_DEVICE = 4,
    INPUT_BOTH = 8,
};
unsigned input_state(bool device_given, bool image_given);

// max_params of a command that takes any number of parameters.
inline constexpr int NO_LIMIT = -1;

template <class Handler>
struct Command {
    int id;  // the tool's identifier, as its internal-error messages print it
    const char* name;
    bool abbreviation;  // any leading part of the name selects the command
    int max_params;
    unsigned inputs;  // the input states in which the command may run
    Handler handler;
    const char* help;  // the command's entry in the help's command summary; null: not shown
};

// A text for a set of inputs: a command's mask, or the state the user gave.
struct InputsText {
    unsigned inputs;
    const char* text;
};

// The texts a tool passes in for its checks; each is a printf format.
struct CheckTexts {
    const char* needs_text;      // %s the command's name, %s what its mask needs
    const char* but_given;      // %s what was given, %s "are" (both) or "is"
    const char* nothing_given;  // instead of but_given when nothing was given; null: but_given
    std::span<const InputsText> needs;
    std::span<const InputsText> given;
    const char* too_many;  // %s the command's name, %d its most parameters, %d how many were given
    // An id missing from the table, %d the id; null where the caller holds the row itself.
    const char* unknown_inputs_id;
    const char* unknown_args_id;
};

// Does the typed word select this command? An empty word selects none.
bool selects(const char* name, bool abbreviation, std::string_view word);

template <class Handler>
const Command<Handler>* find_command(std::span<const Command<Handler>> table, std::string_view word) {
    for (const Command<Handler>& row : table)
        if (selects(row.name, row.abbreviation, word)) return &row;
    return nullptr;
}

template <class Handler>
const Command<Handler>* find_command(std::span<const Command<Handler>> table, int id) {
    for (const Command<Handler>& row : table)
        if (row.id == id) return &row;
    return nullptr;
}

// False (after the message) when the command cannot run in this input state.
bool CheckCommandInputs(const char* name, unsigned inputs, unsigned state, const CheckTexts& texts,
                        MessageSink& out);
// False (after the message) when more parameters than allowed were given.
bool CheckMaxCmdArguments(const char* name, int max_params, int count, const CheckTexts& texts, MessageSink& out);

// The same checks for a command given by its id.
template <class Handler>
bool CheckCommandInputs(std::span<const Command<Handler>> table, int id, unsigned state, const CheckTexts& texts,
                        MessageSink& out) {
    const Command<Handler>* row = find_command(table, id);
    if (!row) {
        out.print(texts.unknown_inputs_id, id);
        return false;
    }
    return CheckCommandInputs(row->name, row->inputs, state, texts, out);
}

template <class Handler>
bool CheckMaxCmdArguments(std::span<const Command<Handler>> table, int id, int count, const CheckTexts& texts,
                          MessageSink& out) {
    const Command<Handler>* row = find_command(table, id);
    if (!row) {
        out.print(texts.unknown_args_id, id);
        return false;
    }
    return CheckMaxCmdArguments(row->name, row->max_params, count, texts, out);
}

// The help entries of the commands, in the order the help lists them (which
// need not be the table's lookup order).
template <class Handler>
std::string command_summary(std::span<const Command<Handler>> table, std::span<const int> order) {
    std::string summary;
    for (int id : order)
        if (const Command<Handler>* row = find_command(table, id); row && row->help) summary += row->help;
    return summary;
}

}  // namespace cli
