// The texts the protocol layer raises, in one place: they reach the user
// through the remote burner's failure line, byte for byte.
#pragma once

namespace korva_msg {

inline constexpr char ERR_NO_DESCRIPTION[] = "*** Error dexcription can't be extracted from response: %s";
inline constexpr char ERR_SPLIT_BRACE[] =
    "Response::TclSplit(): Can't parse '%s' : '{' without a preceder white space at char %zu.";
inline constexpr char ERR_SPLIT_STRAY_CLOSE[] =
    "Response::TclSplit(): Can't parse '%s' : '}' without a matching '{' at char %zu.";
inline constexpr char ERR_SPLIT_UNBALANCED[] =
    "Response::TclSplit(): Can't parse '%s' : Unbalanced starts (%zu) and ends (%zu) .";

}  // namespace korva_msg
