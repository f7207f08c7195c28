/*
 * Builds the server's answers and takes them apart again. Outgoing failure texts pass through
 * braceable and element, so that TclSplit on the reading side finds each as one element; errorText
 * relies on that split to pull out the description. The reader counts braces alone while the
 * writer also minds backslashes, which keeps a text whole for both kinds of peer. Malformed lists
 * raise a KorvaError instead of giving a partial result.
 */
#include "korva/answers.h"

#include "common/last_error.h"
#include "korva/korva_error.h"
#include "korva/korva_messages.h"

#define KORVA_UNIT "korvaconn"

namespace korva {

namespace Response {

namespace {

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A prefix test, not a word test: "ERRORS happen" counts as an error too.
bool is_error_form(const std::string& text) {
    return starts_with(text, ERROR_WORD) || starts_with(text, TARGET_ERROR_WORD);
}

}  // namespace

bool isError(const std::string& response) { return response != ACK && is_error_form(response); }

std::string errorText(const std::string& response) {
    if (!is_error_form(response)) return format_text(korva_msg::ERR_NO_DESCRIPTION, response.c_str());
    const std::vector<std::string> e = TclSplit(response);
    if (e.size() < 2) return format_text(korva_msg::ERR_NO_DESCRIPTION, response.c_str());
    // Two elements mean that the code was left out, as in "ERROR {no such device}".
    if (e.size() == 2) return e[1];
    // Elements past the code are joined by colons: "ERROR 5 {bad address} 0x10" gives "bad
    // address:0x10".
    std::string text = e[2];
    for (size_t i = 3; i < e.size(); ++i) text += ":" + e[i];
    return text;
}

// Records where each top-level element starts and ends, then cuts them out. Inner braces stay in
// the element: "{a {b c}} {}" gives "a {b c}" and an empty string.
std::vector<std::string> TclSplit(const std::string& t) {
    std::vector<size_t> starts, ends;
    int depth = 0;
    bool in_word = false;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '{') {
            if (in_word) KORVA_FAIL(korva_msg::ERR_SPLIT_BRACE, t.c_str(), i);
            if (depth == 0) starts.push_back(i + 1);
            ++depth;
        } else if (c == '}') {
            // Past a stray closing brace the depth would go negative and the rest of the
            // text would vanish or stick to a word, a list that only looks read.
            if (depth == 0) KORVA_FAIL(korva_msg::ERR_SPLIT_STRAY_CLOSE, t.c_str(), i);
            --depth;
            if (depth == 0) ends.push_back(i);
        } else if (depth == 0) {
            if (!in_word && !is_blank(c)) {
                starts.push_back(i);
                in_word = true;
            } else if (in_word && is_blank(c)) {
                ends.push_back(i);
                in_word = false;
            }
        }
    }
    if (in_word) ends.push_back(t.size());
    // A brace left open has a start but no end: "{a" counts 1 and 0.
    if (starts.size() != ends.size())
        KORVA_FAIL(korva_msg::ERR_SPLIT_UNBALANCED, t.c_str(), starts.size(), ends.size());
    std::vector<std::string> elements;
    for (size_t i = 0; i < starts.size(); ++i) {
        if (ends[i] < starts[i]) KORVA_FAIL(korva_msg::ERR_SPLIT_UNBALANCED, t.c_str(), starts.size(), ends.size());
        elements.push_back(t.substr(starts[i], ends[i] - starts[i]));
    }
    return elements;
}

}  // namespace Response

// The depth must never fall below zero and must end at zero, so "}{" is refused although its
// counts match.
bool fits_in_braces(std::string_view text) {
    int depth = 0;
    size_t backslashes = 0;  // the run just before the current character
    for (const char c : text) {
        if (c == '\n' || c == '\r') return false;
        if (c == '{' || c == '}') {
            // Behind an odd run of backslashes Tcl skips the brace and the burner counts it.
            if (backslashes % 2) return false;
            depth += c == '{' ? 1 : -1;
            if (depth < 0) return false;
        }
        backslashes = c == '\\' ? backslashes + 1 : 0;
    }
    // An odd run at the end would take the closing brace away from Tcl.
    return depth == 0 && backslashes % 2 == 0;
}

std::string braceable(std::string_view text) {
    std::string out(text);
    // Replacement is all or nothing: "{a} b" passes unchanged, while "{a} b{" loses all its braces
    // and becomes "?a? b?".
    if (fits_in_braces(text)) return out;
    for (char& c : out)
        if (c == '{' || c == '}' || c == '\\' || c == '\n' || c == '\r') c = '?';
    return out;
}

std::string element(std::string_view text) { return "{" + std::string(text) + "}"; }

std::string join_elements(const std::vector<std::string>& elements) {
    std::string list;
    for (const std::string& e : elements) list += (list.empty() ? "" : " ") + e;
    return list;
}

std::string error_answer(int code, std::string_view text) {
    return std::string(ERROR_WORD) + " " + std::to_string(code) + " " + element(braceable(text));
}

// The outer braces make code and text one list element; after one split it reads like a whole
// error answer.
std::string target_error(int code, std::string_view text) {
    return element(std::string(TARGET_ERROR_WORD) + " " + std::to_string(code) + " " + element(braceable(text)));
}

}  // namespace korva
