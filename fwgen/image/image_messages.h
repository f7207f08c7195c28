// Every message, warning and trace text of the image side of the image
// creator, in one place. They are part of the interface, byte for byte.
#pragma once

namespace fwgen_image_msg {

// CR-space initialisation
inline constexpr char SAME_LOCATION[] =
    "-W- Parameter \"%s.%s\" %s:%d initializes same CR-SPACE location (0x%x.%d) as parameter \"%s.%s\" %s:%d\n";
// The address is the byte address of the word, then the bit within it: bit address 132 prints as
// 0x000010.04. The value is padded with spaces, so 0xA appears as "0x       a".
inline constexpr char PAR_TRACE[] = "Par:%7s.%-35s; CrSpace 0x%06x.%02d /size:%02d/ <= 0x%8x. boot2=%d\n";
// The later field in address order comes first, then its predecessor. Locations are 32-bit word
// indexes with a bit number, so byte address 0x10 prints as 0x4, unlike in PAR_TRACE.
inline constexpr char OVERLAP[] =
    "-W- Parameter \"%s.%s\" 0x%x.%d (%d)\n                 %s:%d\n"
    "       overlaps with \"%s.%s\" 0x%x.%d (%d)\n                 %s:%d\n";
inline constexpr char CR_TRACE_HEAD[] = "CR-SPACE initialization:\n";
// Address, merged value and mask; only the address is zero-padded.
inline constexpr char CR_TRACE_WORD[] = "CRSPACE[0x%08x] = 0x%x (mask 0x%x)\n";
inline constexpr char BLOCKS_HEAD[] = "CR-SPACE blocks:\n----------------\n\n";
// Completes the heading line of an empty list. The four headings end without a newline because
// this text, a count or a bare newline follows them.
inline constexpr char BLOCKS_EMPTY[] = "EMPTY\n";
inline constexpr char BLOCKS_IWI[] = "Individual words initialization - ";
// Counts words, not list entries: the six entries {0x100, 1, 0x104, 2, 0x108, 3} print as 3. %ld
// needs a long, hence the cast at the call.
inline constexpr char BLOCKS_IWI_COUNT[] = "%ld dwords:\n";
inline constexpr char BLOCKS_IWI_LINE[] = "    0x%08x <= 0x%08x\n";
inline constexpr char BLOCKS_HBI[] = "Homogeneous block initialization - ";
// The triple {0x100, 5, 7} prints as "0x00000100 <= 5 dwords of 0x00000007".
inline constexpr char BLOCKS_HBI_LINE[] = "    0x%08x <= %d dwords of 0x%08x\n";
inline constexpr char BLOCKS_NBI[] = "Non homogeneous block initialization - ";
// Opens one record; its data words follow, each on a line made with BLOCKS_NBI_VALUE.
inline constexpr char BLOCKS_NBI_LINE[] = "    0x%08x <= %d dwords of data\n";
inline constexpr char BLOCKS_NBI_VALUE[] = "              0x%08x\n";
inline constexpr char BLOCKS_RMW[] = "Read-modify-write block initialization - ";
// The caller divides the list size by 3, since each word takes an address, a value and a mask.
inline constexpr char BLOCKS_RMW_COUNT[] = "%ld dwords:\n";
inline constexpr char BLOCKS_RMW_LINE[] = "    0x%08x <= 0x%08x; mask:0x%08x\n";

// Parameter placement
inline constexpr char C_REPR_UNSUPPORTED[] =
    "File: %s, Line: %d - Only UNS/INT/ENUM/BOOL/ASCII parameters of C type are supported.";
inline constexpr char C_OUTSIDE_EXE[] =
    "File: %s, Line: %d - Parameter %s.%s (0x%x bytes at 0x%x) does not fit in executable %s (0x%x-0x%x).";
// The tag is signed and the upper limit unsigned, so the two arguments need different types.
inline constexpr char SPECIAL_TAG_RANGE[] =
    "File: %s, Line: %d - Parameter %s.%s: tag %d does not fit a special field id (0 to %u).";
inline constexpr char SPECIAL_FIELD_ROOM[] =
    "File: %s, Line: %d - Parameter %s.%s: offs 0x%x and %u bytes of value do not fit a special section (0x%x "
    "bytes).";
inline constexpr char C_NO_EXE[] = "File: %s, Line: %d - Parameter %s.%s has no executable section.";

// Sections
inline constexpr char SET_NEXT_UNDEFINED[] = "Internal Error: ImSection::SetNext() not defined for sector %s";

// Flash geometry
inline constexpr char FLASH_SIZE_IDX[] = "_Flash_SizeIdx value (%d) exceeds available sizes (%d).\n";
inline constexpr char MISSING_PARAM[] = "FW Parameter \"%s\" not found.\n";

// Adapter flash image
inline constexpr char NO_VERSION[] = "Can't get version info: Param %s not found\n";
inline constexpr char NO_FLASH_GEOMETRY[] =
    "The definitions give no flash geometry (FW._Is_Flash is missing or 0): an adapter image needs one.\n";
inline constexpr char ZERO_SECTOR_SIZE[] = "Flash sector size is 0 (FW._Flash_SectorSize): an adapter image needs one.\n";
inline constexpr char FAILSAFE_NO_BOOT0[] = "Failsafe image requested, but boot0 section (%s) not found in file %s.\n";
inline constexpr char NO_BOOT2[] = "BOOT2 exe \"%s\" not found.\n";
inline constexpr char EXE_NOT_WORDS[] = "Section \"%s\" holds 0x%x bytes: not a whole number of words.\n";
inline constexpr char BAD_REVISION[] = "Invalid VTL revision ID (%s)";
inline constexpr char MISSING_FOR_SECTION[] = "FW Parameter \"%s\" not found - Can't create section %s.\n";
inline constexpr char MISSING_REFNAME_FOR_SECTION[] = "Param %s not found - Can't create section %s.\n";
inline constexpr char MISSING_GUID[] = "-W- Missing GUID parameter : %s.\n";
inline constexpr char MISSING_MAC[] = "-W- Missing MAC parameter: %s. Probably an old FW.\n";
inline constexpr char INFO_POINTER_TOO_BIG[] = "Info section pointer is 0x%x. Must be less than 0x%x";
inline constexpr char BOOT0_FAILED[] = "BOOT0 generation failed: %s";
inline constexpr char LOG2_PTR_ALIGN[] = "Error: FW._log2_sector_sz_ptr is %d. Must by multiple of 4!!!\n";
// Takes the offset as a signed decimal, then a name, then the size in hex.
inline constexpr char LOG2_PTR_OUTSIDE[] =
    "Error: FW._log2_sector_sz_ptr is %d, but %s holds only 0x%x bytes: the flash geometry words do not fit.\n";
inline constexpr char INVARIANT_TOO_BIG[] =
    "The invariant sector and %s take 0x%x bytes: more than one flash sector (0x%x).\n";

// Expansion ROM, user data and configuration file sections
inline constexpr char KIND_EXP_ROM[] = "expantion rom";
inline constexpr char KIND_USER_DATA[] = "user data";
// Configuration files may have any name and are padded after compression, so CreateExpRom needs
// this text only as a non-null kind that accepts the type.
inline constexpr char KIND_FW_CONF[] = "fw configuration";
// Reported before the file is opened, when the section type is none of the three that CreateExpRom
// accepts.
inline constexpr char EXP_ROM_TYPE[] =
    "Internal error: TImage::GpSect::CreateExpRom() expects types H_ROM, H_USER_DATA ot H_FW_CONF. Got %d.";
inline constexpr char BAD_EXTENSION[] = "Bad extension for %s file: %s. Allowed extensions: .bin or .img  .";
// The number is zlib's return code, for example -4 for lack of memory or -5 for an output buffer
// that is too small.
inline constexpr char COMPRESS_FAILED[] = "Failed compressing file %s. compress2() returned %d.";
// Used for expansion ROM and user data only; a 6-byte file is reported as 0x6.
inline constexpr char BAD_SIZE[] = "Bad %s size (0x%x) read from file %s. Must a multiple of four.";
inline constexpr char RAW_CANT_OPEN[] = "Can't open file \"%s\" - %s\n";
inline constexpr char RAW_CANT_STAT[] = "Can't stat file \"%s\" - %s\n";
inline constexpr char RAW_READ_ERROR[] = "Read error on file \"%s\" - %s\n";
// For a read that ends early without a stream error, as when the file shrinks after its size was
// taken. There is no errno text to show, so it gives the byte counts instead.
inline constexpr char RAW_SHORT_READ[] = "Read error on file \"%s\" - read only %d bytes (from %ld)\n";

// Switch EEPROM image
inline constexpr char NO_AMOUNT[] = "Parameter EEPROM.amount (amount of EEPROMS) must be specified.";
inline constexpr char NOT_INT_UNS[] = "Parameter \"%s\" should be INT/UNS.";
inline constexpr char NO_EEPROM_ADDRESS[] = "Parameter %s (slave I2C address of EEPROM #%d ) must be specified.";
inline constexpr char NO_EEPROM_SIZE[] = "Parameter %s (size of EEPROM #%d in Kbytes) must be specified.";
// Takes the word's number first and then its ordinal as text.
inline constexpr char NO_PLL_WORD[] = "Parameter PLL.w%d (%s dword of PLL) must be specified.";
inline constexpr char PLL_LSB[] = "Fourth word of PLL (PLL.w4 parameter) - LSB byte should be zero.";
inline constexpr char TOO_MANY_EEPROMS[] = "Too many EEPROMs (%d) - Maximum is %d";
inline constexpr char ODD_EEPROMS[] = "EEPROMs amount (%d) must be even.";
inline constexpr char EEPROM_TRACE_AMOUNT[] = "EEPROMs amount=%d\n";
inline constexpr char EEPROM_TRACE_ENTRY[] = "EEPROM #%d: 0x%08x\n";
inline constexpr char NO_START_PARAM[] = "Auto parameter %s must be specified.";
inline constexpr char ASCII_START_PARAM[] = "Auto parameter \"%s\" can't be ASCII.";
inline constexpr char START_TOO_LOW[] = "Section %s - start address (0x%x) must be greater than 0x%x\n";
inline constexpr char LOAD_TOO_LOW[] = "Section %s - load address (0x%x) must be greater than 0x%x\n";
inline constexpr char NO_BOOT_EXE[] = "\"%s\" executable must be specified.";
inline constexpr char EXE_TRACE[] = "Exe: \"%s\"; start=0x%08x\n";
// %lx requires an unsigned long, so a size of another type has to be cast at the call.
inline constexpr char BOOT_NOT_ALIGNED[] = "Boot section - data size (0x%lx) must be 4-bytes aligned.";
inline constexpr char MAIN_NOT_ALIGNED[] = "Main section - data size (0x%lx) must be 4-bytes aligned.";
// The word count is an unsigned long long while the GEO and the limit are unsigned int; mixing up
// these widths would misread the later arguments.
inline constexpr char SPECIAL_TOO_LONG[] =
    "Special area of GEO 0x%08x - %llu words do not fit a section (at most %u).";
inline constexpr char SPECIAL_NOT_ALIGNED[] =
    "Special area of GEO 0x%08x, tag %d - size (0x%lx) must be 4-bytes aligned.";
// The image size comes first and the room available second, as in the two texts that follow.
inline constexpr char TOO_BIG_FIRST_HALF[] =
    "Image too big (0x%x bytes) to fit to first half of EEPROMs (0x%x bytes)";
inline constexpr char TOO_BIG_SECOND_HALF[] =
    "Image too big (0x%x bytes) to fit to second half of EEPROMs (0x%x bytes)";
inline constexpr char TOO_BIG[] = "Image too big (0x%x bytes) to fit to EEPROMs (0x%x bytes)";
// This and the next four are templates for section names, not messages. The GEO is padded to eight
// digits, so 0x12 gives "SPECIAL-GEO:0x00000012".
inline constexpr char SPECIAL_NAME[] = "SPECIAL-GEO:0x%08x";
inline constexpr char IWI_NAME[] = "CRSPACE-IWI-GEO:0x%08x";
// The HBI and NBI names take a number before the GEO, while the IWI and RMW names take the GEO
// alone, so their argument lists are not interchangeable.
inline constexpr char HBI_NAME[] = "CRSPACE-HBI-%d-GEO:0x%08x";
inline constexpr char NBI_NAME[] = "CRSPACE-NBI-%d-GEO:0x%08x";
inline constexpr char RMW_NAME[] = "CRSPACE-RMW-GEO:0x%08x";

}  // namespace fwgen_image_msg
