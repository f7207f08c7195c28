/*
 * Runs ask_question() against a pseudo-terminal, so that its terminal check passes, and against a
 * plain file, where it must refuse. The prompt is captured in memory and compared with the answer
 * and the error text.
 */
#include "common/question.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <pty.h>
#include <string>
#include <unistd.h>

namespace {

// Asks with standard input on a pseudo-terminal that receives `typed`.
struct Answer {
    bool yes;
    std::string printed;
    std::string err;
};

Answer ask_on_terminal(const std::string& typed, const QuestionMode& mode = {}) {
    int master = -1, slave = -1;
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    // Typed ahead of the question; the terminal holds the text until it is read.
    EXPECT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    FILE* in = fdopen(slave, "r");
    char* out_buf = nullptr;
    size_t out_len = 0;
    FILE* out = open_memstream(&out_buf, &out_len);
    LastError err;
    const bool yes = ask_question("Continue ? ", mode, err, in, out);
    // Closing the memory stream makes out_buf and out_len final, so it comes before they are used.
    fclose(out);
    Answer a{yes, std::string(out_buf, out_len), err.err()};
    free(out_buf);
    // Also closes the slave descriptor, which the stream took over.
    fclose(in);
    close(master);
    return a;
}

TEST(Question, AcceptsExactlyTheYesWords) {
    struct Case {
        const char* typed;
        bool yes;
    } cases[] = {
        {"y\n", true},    {"Y\n", true},   {"yes\n", true}, {"Yes\n", true}, {"YES\n", true},
        {"yes \n", false}, {"n\n", false}, {"yES\n", false}, {"\n", false},  {"ye\n", false},
        {"yess\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const Answer a = ask_on_terminal(c.typed);
        EXPECT_EQ(a.yes, c.yes);
        EXPECT_EQ(a.printed, "Continue ? ");
        EXPECT_EQ(a.err, c.yes ? "" : "Aborted by user");
    }
}

TEST(Question, ALineLongerThan29CharactersIsNo) {
    // The first read returns 29 characters and no newline.
    EXPECT_FALSE(ask_on_terminal(std::string(40, 'y') + "\n").yes);
}

TEST(Question, AssumeYesEchoesWithoutReading) {
    QuestionMode burner{true, "y", true};
    Answer a = ask_on_terminal("", burner);
    EXPECT_TRUE(a.yes);
    EXPECT_EQ(a.printed, "Continue ? y\n");

    QuestionMode default_no{true, "n", false};
    // The echo and the answer are separate settings, so assume-yes mode can also answer no.
    a = ask_on_terminal("", default_no);
    EXPECT_FALSE(a.yes);
    EXPECT_EQ(a.printed, "Continue ? n\n");
}

TEST(Question, NotATerminalMeansNo) {
    // The file holds a valid "y" line, so only the terminal check can produce the no.
    FILE* in = tmpfile();
    fputs("y\n", in);
    rewind(in);
    char* out_buf = nullptr;
    size_t out_len = 0;
    FILE* out = open_memstream(&out_buf, &out_len);
    LastError err;
    EXPECT_FALSE(ask_question("Go ? ", QuestionMode{}, err, in, out));
    fclose(out);
    EXPECT_EQ(std::string(out_buf, out_len), "Go ? ");
    EXPECT_STREQ(err.err(), "Not on tty - Can't interact. assuming \"no\" for question \"Go ? \"");
    free(out_buf);
    fclose(in);
}

}  // namespace
