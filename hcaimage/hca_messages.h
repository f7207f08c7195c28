// Every text that the HCA image layout library leaves as an error text. They are part of the burners' interface,
// byte for byte. Typed texts, not macros: they keep to their namespace, and the compiler still checks printf
// arguments against them.
#pragma once

namespace hcaimage_msg {

// Image Info parse
inline constexpr char ERR_INFO_END_TAG_EARLY[] =
    "Info section corrupted: Section data size is %x bytes, but end tag found after %x bytes.";
inline constexpr char ERR_INFO_NO_END_TAG[] =
    "Info section corrupted: Section data size is %x bytes, but end tag not found before section end.";

// Section chain walk
inline constexpr char ERR_CHAIN_OUTSIDE[] = "Section at 0x%x reaches past the image end (0x%x bytes)";
inline constexpr char ERR_CHAIN_BOOT2_SIZE[] = "BOOT2 at 0x%x has an unexpected size (0x%x words)";
inline constexpr char ERR_CHAIN_LOOPS[] = "Section chain does not end: next section offset 0x%x was already walked";

}  // namespace hcaimage_msg
