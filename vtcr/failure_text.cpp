/*
 * Keeps one errno value with its sentence per thread; fail_with replaces the pair, and
 * failure_text gives the sentence only for that same value.
 */
#include "vtcr/failure_text.h"

#include <string>

namespace vtcr {

namespace {

// Per thread, as errno is.
struct FailureText {
    int err = 0;
    std::string text;
};
thread_local FailureText last;

}  // namespace

void clear_failure_text() {
    if (last.err == 0) return;
    last.err = 0;
    last.text.clear();
}

int fail_with(int err, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    last.text = vformat_text(fmt, args);
    va_end(args);
    last.err = err;
    return err;
}

const char* failure_text(int err) {
    // The pointer is into last.text, valid until this thread's next fail_with or
    // clear_failure_text.
    return err != 0 && err == last.err ? last.text.c_str() : nullptr;
}

}  // namespace vtcr
