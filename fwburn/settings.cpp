/*
 * Keeps one process-wide Settings object, built on the first settings() call, and copies its
 * values into the option structs handed down; a switch set after such a copy does not reach it.
 */
#include "fwburn/settings.h"

#include <cstdlib>

Settings& settings() {
    static Settings s;
    return s;
}

QuestionMode question_mode() {
    QuestionMode mode;
    mode.assume_yes = settings().assume_yes;
    mode.yes_echo = "y";
    mode.yes_mode_answer = true;
    return mode;
}

bool ask(const char* question, LastError& err) { return ask_question(question, question_mode(), err); }

FlashOptions flash_options() {
    const Settings& s = settings();
    FlashOptions options;
    options.no_erase = s.no_erase;
    options.no_burn = s.no_burn;
    options.unlock_bypass = s.unlock_bypass;
    options.byte_write = s.byte_write;
    options.byte_mode = s.byte_mode;
    options.scratchpad = getenv("FWBURN_USE_SCRATCHPAD");
    return options;
}
