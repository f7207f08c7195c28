// The forms of the server's answers. A write-type request that went well for
// every device is answered "ACK"; a failure "ERROR code {text}" as a whole or,
// as one device's element of a list, "TARGET_ERROR code {text}"; everything
// else is a list in brace notation, one element per device of the request.
//
// The remote burner splits lists at braces alone, with no escape; a Tcl peer
// reads the same braces but skips a brace behind a backslash. A text travels
// unchanged inside braces only where both read it as the one element it is,
// and no line break cuts its line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korva {

inline constexpr char ACK[] = "ACK";
inline constexpr char ERROR_WORD[] = "ERROR";
inline constexpr char TARGET_ERROR_WORD[] = "TARGET_ERROR";

// Response classification and list splitting, as the client reads answers.
namespace Response {

// Not "ACK" and beginning with "ERROR" or "TARGET_ERROR".
bool isError(const std::string& response);
// The description of an error response.
std::string errorText(const std::string& response);
// Splits a brace list into its elements; raises on unbalanced braces or a
// brace inside a word.
std::vector<std::string> TclSplit(const std::string& text);

}  // namespace Response

// Whether "{" + text + "}" is one element to both readers.
bool fits_in_braces(std::string_view text);
// The text itself when it fits; otherwise with every brace, backslash and
// line break replaced by '?', so that a quote of what a client sent can
// never break the answer that quotes it.
std::string braceable(std::string_view text);

// "{text}": one element of a list.
std::string element(std::string_view text);
// Elements joined into a list, one blank between them.
std::string join_elements(const std::vector<std::string>& elements);
// "ERROR code {text}", the text made braceable.
std::string error_answer(int code, std::string_view text);
// "{TARGET_ERROR code {text}}": one device's failure as its element.
std::string target_error(int code, std::string_view text);

}  // namespace korva
