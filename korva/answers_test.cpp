/*
 * Checks the answer forms from both sides: how a client classifies, describes and splits a
 * response, and whether the server's error forms survive that same splitting. Tables of cases
 * drive most checks, with the input printed on failure. Refused lists are compared by their full
 * message, so a change of wording or position shows up here.
 */
#include "korva/answers.h"

#include <gtest/gtest.h>

#include "tests/support/korva_raised.h"

namespace korva {
namespace {

// Pins the prefix rule at its edges: a longer word still counts, a leading blank or a missing
// letter does not.
TEST(Response, IsError) {
    const struct {
        const char* text;
        bool error;
    } cases[] = {{"ACK", false}, {"ERROR", true}, {"ERRORS happen", true}, {"TARGET_ERROR 3 {x}", true},
                 {"ERRO", false}, {" ERROR", false}, {"{0x1 0x2}", false}};
    for (const auto& c : cases) EXPECT_EQ(Response::isError(c.text), c.error) << c.text;
}

// Covers a response with a code, one without, one with several trailing words, and one that is no
// error at all.
TEST(Response, ErrorText) {
    const struct {
        const char* response;
        const char* text;
    } cases[] = {
        {"ERROR 5 {bad address} 0x10", "bad address:0x10"},
        {"ERROR {no such device}", "no such device"},
        {"TARGET_ERROR 7 {device gone}", "device gone"},
        {"ERROR 1 a b c", "a:b:c"},
        {"ACK", "*** Error dexcription can't be extracted from response: ACK"},
    };
    for (const auto& c : cases) EXPECT_EQ(Response::errorText(c.response), c.text) << c.response;
}

// An empty text gives no elements, whereas "{}" gives one empty element.
TEST(Response, TclSplit) {
    using V = std::vector<std::string>;
    const struct {
        const char* text;
        V elements;
    } cases[] = {
        {"a {b c} d", {"a", "b c", "d"}},
        {"  x\ty  ", {"x", "y"}},
        {"{a {b c}} {}", {"a {b c}", ""}},
        {"", {}},
        {"{0x1 0x2} {TARGET_ERROR 3 {gone}}", {"0x1 0x2", "TARGET_ERROR 3 {gone}"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Response::TclSplit(c.text), c.elements) << c.text;

    EXPECT_EQ(raised([] { Response::TclSplit("a{b}"); }),
              "Response::TclSplit(): Can't parse 'a{b}' : '{' without a preceder white space at char 1.");
    EXPECT_EQ(raised([] { Response::TclSplit("{a"); }),
              "Response::TclSplit(): Can't parse '{a' : Unbalanced starts (1) and ends (0) .");
    // A closing brace with nothing open is refused wherever it stands.
    const struct {
        const char* text;
        // Zero-based position of the refused brace: in "{a}} {b}" the one at 2 closes the element,
        // so 3 is reported.
        size_t at;
    } stray[] = {{"}", 0}, {"a} b", 1}, {"{a}} {b}", 3}, {"}{x}", 0}};
    for (const auto& c : stray)
        EXPECT_EQ(raised([&] { Response::TclSplit(c.text); }),
                  std::string("Response::TclSplit(): Can't parse '") + c.text + "' : '}' without a matching '{' at char " +
                      std::to_string(c.at) + ".")
            << c.text;
}

// What the server quotes of a client inside braces must stay one element
// to the burner's splitting, whatever the client sent.
TEST(Answers, ErrorFormsKeepQuotedTextsOneElement) {
    EXPECT_EQ(error_answer(2, "Malformed request: vsFlashReadMulti 1 0x{"),
              "ERROR 2 {Malformed request: vsFlashReadMulti 1 0x?}");
    EXPECT_EQ(target_error(7, "flash busy"), "{TARGET_ERROR 7 {flash busy}}");
    // One text for each way to break an element: unbalanced braces, a brace behind a backslash, a
    // line break, and a backslash at the end.
    for (const char* text : {"a}b{", "x\\{y}", "line\nbreak", "tail\\"}) {
        // "a}b{" travels as "{TARGET_ERROR 3 {a?b?}} ACK", which must split into exactly two
        // elements.
        const std::vector<std::string> split = Response::TclSplit(join_elements({target_error(3, text), ACK}));
        ASSERT_EQ(split.size(), 2u) << text;
        EXPECT_EQ(Response::errorText(split[0]), braceable(text)) << text;
    }
}

}  // namespace
}  // namespace korva
