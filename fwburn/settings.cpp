#include "fwburn/settings.h"

#include <cstdarg>
#include <cstdio>

#include "common/question.h"

Settings& settings() {
    static Settings s;
    return s;
}

void log_printf(const char* fmt, ...) {
    if (settings().quiet) return;
    va_list args;
    va_start(args, fmt);
    vprintf(fmt, args);
    va_end(args);
}

bool ask(const char* question, LastError& err) {
    QuestionMode mode;
    mode.assume_yes = settings().assume_yes;
    mode.yes_echo = "y";
    mode.yes_mode_answer = true;
    return ask_question(question, mode, err);
}
