/*
 * Builds, anew on each call, the smaller option sets that the question code and the flash take
 * from BurnOptions.
 */
#include "fwburn/burn_options.h"

#include <cstdlib>

namespace fwburn {

QuestionMode question_mode(const BurnOptions& options) {
    QuestionMode mode;
    mode.assume_yes = options.assume_yes;
    mode.yes_echo = "y";
    mode.yes_mode_answer = true;
    return mode;
}

bool ask(const char* question, const BurnOptions& options, LastError& err) {
    return ask_question(question, question_mode(options), err);
}

FlashOptions flash_options(const BurnOptions& o) {
    FlashOptions options;
    options.no_erase = o.no_erase;
    options.no_burn = o.no_burn;
    options.unlock_bypass = o.unlock_bypass;
    options.byte_write = o.byte_write;
    options.byte_mode = o.byte_mode;
    // getenv returns null when the variable is unset; a value that is set is handed on as text,
    // unparsed.
    options.scratchpad = getenv("FWBURN_USE_SCRATCHPAD");
    return options;
}

}  // namespace fwburn
