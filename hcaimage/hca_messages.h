// Every text that the HCA image layout library leaves as an error text. They
// are part of the burners' interface, byte for byte. Format texts are macros
// so that the compiler checks their arguments.
#pragma once

// Image Info parse
#define ERR_INFO_END_TAG_EARLY "Info section corrupted: Section data size is %x bytes, but end tag found after %x bytes."
#define ERR_INFO_NO_END_TAG \
    "Info section corrupted: Section data size is %x bytes, but end tag not found before section end."

// Section chain walk
#define ERR_CHAIN_OUTSIDE "Section at 0x%x reaches past the image end (0x%x bytes)"
#define ERR_CHAIN_BOOT2_SIZE "BOOT2 at 0x%x has an unexpected size (0x%x words)"
#define ERR_CHAIN_LOOPS "Section chain does not end: next section offset 0x%x was already walked"
