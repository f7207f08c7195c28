// The yes/no question that the burners ask before anything risky.
#pragma once

#include <cstdio>

#include "common/last_error.h"

struct QuestionMode {
    bool assume_yes = false;       // a switch answers every question
    const char* yes_echo = "y";    // printed (with a newline) in assume-yes mode
    bool yes_mode_answer = true;   // the answer given in assume-yes mode
};

// Prints the question as given and returns the answer. A "no" leaves the reason
// in err: "Aborted by user", or the not-a-terminal text naming the question.
// Only "y", "Y", "yes", "Yes" and "YES" on a line of their own count as yes.
bool ask_question(const char* question, const QuestionMode& mode, LastError& err,
                  FILE* in = stdin, FILE* out = stdout);
