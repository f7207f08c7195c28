/*
 * Reduces what the user gave to one input-state bit, matches typed command words and words the
 * refusals of the two checks. A command's mask may hold several state bits, but input_state
 * returns exactly one, so a single AND decides whether the command may run. Both checks print only
 * when they return false.
 */
#include "common/cli_commands.h"

namespace cli {

namespace {

// Compares the whole mask, not shared bits; a mask without a row gives an empty text.
const char* text_for(std::span<const InputsText> texts, unsigned inputs) {
    for (const InputsText& t : texts)
        if (t.inputs == inputs) return t.text;
    return "";
}

}  // namespace

unsigned input_state(bool device_given, bool image_given) {
    if (device_given && image_given) return INPUT_BOTH;
    if (device_given) return INPUT_DEVICE;
    if (image_given) return INPUT_IMAGE;
    return INPUT_NONE;
}

bool selects(const char* name, bool abbreviation, std::string_view word) {
    const std::string_view whole = name;
    // An empty word (an empty shell variable) must not select the first abbreviable command.
    if (abbreviation) return !word.empty() && word.size() <= whole.size() && whole.starts_with(word);
    return word == whole;
}

bool CheckCommandInputs(const char* name, unsigned inputs, unsigned state, const CheckTexts& texts,
                        MessageSink& out) {
    if (inputs & state) return true;
    out.print(texts.needs_text, name, text_for(texts.needs, inputs));
    if (state == INPUT_NONE && texts.nothing_given)
        out.print("%s", texts.nothing_given);
    else
        out.print(texts.but_given, text_for(texts.given, state), state == INPUT_BOTH ? "are" : "is");
    return false;
}

bool CheckMaxCmdArguments(const char* name, int max_params, int count, const CheckTexts& texts, MessageSink& out) {
    // A count equal to max_params still passes.
    if (max_params == NO_LIMIT || count <= max_params) return true;
    out.print(texts.too_many, name, max_params, count);
    return false;
}

}  // namespace cli
