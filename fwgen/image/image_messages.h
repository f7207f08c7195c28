// Every message, warning and trace text of the image side of the image
// creator, in one place. They are part of the interface, byte for byte.
#pragma once

namespace image_msg {

// CR-space initialisation
inline constexpr char SAME_LOCATION[] =
    "-W- Parameter \"%s.%s\" %s:%d initializes same CR-SPACE location (0x%x.%d) as parameter \"%s.%s\" %s:%d\n";
inline constexpr char PAR_TRACE[] = "Par:%7s.%-35s; CrSpace 0x%06x.%02d /size:%02d/ <= 0x%8x. boot2=%d\n";
inline constexpr char OVERLAP[] =
    "-W- Parameter \"%s.%s\" 0x%x.%d (%d)\n                 %s:%d\n"
    "       overlaps with \"%s.%s\" 0x%x.%d (%d)\n                 %s:%d\n";
inline constexpr char CR_TRACE_HEAD[] = "CR-SPACE initialization:\n";
inline constexpr char CR_TRACE_WORD[] = "CRSPACE[0x%08x] = 0x%x (mask 0x%x)\n";
inline constexpr char BLOCKS_HEAD[] = "CR-SPACE blocks:\n----------------\n\n";
inline constexpr char BLOCKS_EMPTY[] = "EMPTY\n";
inline constexpr char BLOCKS_IWI[] = "Individual words initialization - ";
inline constexpr char BLOCKS_IWI_COUNT[] = "%ld dwords:\n";
inline constexpr char BLOCKS_IWI_LINE[] = "    0x%08x <= 0x%08x\n";
inline constexpr char BLOCKS_HBI[] = "Homogeneous block initialization - ";
inline constexpr char BLOCKS_HBI_LINE[] = "    0x%08x <= %d dwords of 0x%08x\n";
inline constexpr char BLOCKS_NBI[] = "Non homogeneous block initialization - ";
inline constexpr char BLOCKS_NBI_LINE[] = "    0x%08x <= %d dwords of data\n";
inline constexpr char BLOCKS_NBI_VALUE[] = "              0x%08x\n";
inline constexpr char BLOCKS_RMW[] = "Read-modify-write block initialization - ";
inline constexpr char BLOCKS_RMW_COUNT[] = "%ld dwords:\n";
inline constexpr char BLOCKS_RMW_LINE[] = "    0x%08x <= 0x%08x; mask:0x%08x\n";

// Parameter placement
inline constexpr char C_REPR_UNSUPPORTED[] =
    "File: %s, Line: %d - Only UNS/INT/ENUM/BOOL/ASCII parameters of C type are supported.";
inline constexpr char C_OUTSIDE_EXE[] =
    "File: %s, Line: %d - Parameter %s.%s (0x%x bytes at 0x%x) does not fit in executable %s (0x%x-0x%x).";
inline constexpr char C_NO_EXE[] = "File: %s, Line: %d - Parameter %s.%s has no executable section.";

// Sections
inline constexpr char SET_NEXT_UNDEFINED[] = "Internal Error: ImSection::SetNext() not defined for sector %s";

// Flash geometry
inline constexpr char FLASH_SIZE_IDX[] = "_Flash_SizeIdx value (%d) exceeds available sizes (%d).\n";
inline constexpr char MISSING_PARAM[] = "FW Parameter \"%s\" not found.\n";

}  // namespace image_msg
