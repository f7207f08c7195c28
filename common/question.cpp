/*
 * Prints a question, then answers it from the mode or from one typed line.
 */
#include "common/question.h"

#include <cstring>
#include <unistd.h>

bool ask_question(const char* question, const QuestionMode& mode, LastError& err, FILE* in, FILE* out) {
    fputs(question, out);
    // Comes before the terminal check, so assume-yes works without a terminal.
    if (mode.assume_yes) {
        fprintf(out, "%s\n", mode.yes_echo);
        return mode.yes_mode_answer;
    }
    if (!isatty(fileno(in))) {
        err.fail("Not on tty - Can't interact. assuming \"no\" for question \"%s\"", question);
        return false;
    }
    fflush(out);
    // Holds 29 characters; a longer line arrives without its newline and matches no word.
    char line[30] = {0};
    if (fgets(line, sizeof line, in) != nullptr) {
        static const char* const YES[] = {"y\n", "Y\n", "yes\n", "Yes\n", "YES\n"};
        for (const char* yes : YES)
            if (strcmp(line, yes) == 0) return true;
    }
    err.fail("Aborted by user");
    return false;
}
