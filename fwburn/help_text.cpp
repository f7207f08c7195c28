// The usage and extended help texts of fwburn.
#include "fwburn/help_text.h"

#include <cstdio>

#include "fwburn/command_table.h"

namespace fwburn {

namespace {

// Prints the program's two levels of help to standard output. The short help is one fixed block of
// switches followed by a command list fetched from command_summary(), and the extended help is
// formatted entry by entry from the COMMAND_HELP table. The fixed block ends on the heading of the
// command list, so whatever is written next lands under that heading. The list and the table are
// separate sources, so a new command needs a table entry of its own to show up in the extended
// help.
const char USAGE[] =
    "\n"
    "    FWBURN :: Nimbra flash memory operations.\n"
    "\n"
    "    Usage:\n"
    "    ------\n"
    "\n"
    "        ./fwburn [switches...] <command> [parameters...]\n"
    "\n"
    "\n"
    "    Switches summary:\n"
    "    -----------------\n"
    "        -bsn <BSN>         - Board Serial Number (BSN).\n"
    "                             Valid BSN format is:\n"
    "                                       VTxxxxx[-]R[xx]ddmmyy-nnn[-cc]\n"
    "                             Commands affected: burn\n"
    "\n"
    "        -crc               - Print CRC after each section when verify.\n"
    "\n"
    "        -d[evice] <device> - Device flash is connected to.\n"
    "                             Commands affected: all\n"
    "\n"
    "        -guid <GUID>       - Base value for up to 4 GUIDs, which\n"
    "                             are automatically assigned the\n"
    "                             following values:\n"
    "\n"
    "                             guid   -> node GUID\n"
    "                             guid+1 -> port1\n"
    "                             guid+2 -> port2\n"
    "                             guid+3 -> system image GUID.\n"
    "\n"
    "                             Note: For a single port HCA, port2 guid is assigned\n"
    "                                   with the 'guid + 2' value, although it is ignored.\n"
    "\n"
    "                             Commands affected: burn\n"
    "\n"
    "        -guids <GUIDS...>  - 4 GUIDs must be specified here.\n"
    "                             The specified GUIDs are assigned\n"
    "                             the following values, respectively:\n"
    "                             node, port1, port2 and system image GUID.\n"
    "\n"
    "                             Note: For a single port HCA, port2 guid must be\n"
    "                                   specified (can be set to 0x0), although it is ignored.\n"
    "\n"
    "                             Commands affected: burn\n"
    "\n"
    "        -clear_semaphore   - Force clear the flash semaphore on the device.\n"
    "                             This flag should come BEFORE the -d[evice] flag in the command line.\n"
    "                             No command is allowed when this flag is used.\n"
    "                             NOTE: Using this flag may result in an unstable behavior and flash image\n"
    "                                   corruption if the device or another flash application is currently\n"
    "                                   using the flash. Use with care.\n"
    "\n"
    "        -h[elp]            - Prints this message and exits\n"
    "        -hh                - Prints extended command help\n"
    "\n"
    "        -i[mage] <image>   - Binary image file.\n"
    "                             Commands affected: burn, verify\n"
    "\n"
    "        -nofs              - Burn image in a non failsafe manner.\n"
    "\n"
    "        -skip_is           - Allow burning the FW image without updating the invariant sector,\n"
    "                             to ensure failsafe burning even when an invariant sector difference is detected.\n"
    "                             See the specific FW release notes for more details.\n"
    "\n"
    "        -byte_mode         - Shift address when accessing flash internal registers. May\n"
    "                             be required for burn/write commands when accessing certain\n"
    "                             flash types.\n"
    "\n"
    "        -s[ilent]          - Do not print burn progress flyer.\n"
    "                             Commands affected: burn\n"
    "\n"
    "        -y[es]             - Non interactive mode - assume answer\n"
    "                             \"yes\" to all questions.\n"
    "                             Commands affected: all\n"
    "\n"
    "        -vsd  <string>     - Write this string, of up to 208 characters, to VSD when burn.\n"
    "\n"
    "        -psid <PSID>       - Write the Parameter Set ID (PSID) string to PS-ID field (last 16 bytes of VSD) "
    "when burn.\n"
    "\n"
    "        -use_image_ps      - Burn vsd as appears in the given image - do not keep existing VSD on flash.\n"
    "                             Commands affected: burn\n"
    "\n"
    "        -dual_image        - Make the burn process burn two images on flash (previously default "
    "algorithm).\n"
    "                             Current default failsafe burn process burns a single image (in alternating\n"
    "                             locations).\n"
    "\n"
    "        -v                 - Version info.\n"
    "\n"
    "    Commands summary (use -hh flag for full commands description):\n"
    "    -----------------\n";

// One command's entry in the extended help, made of pointers to string literals, so nothing here
// is owned or freed. No field may be null: the first four go to printf through %s and examples is
// dereferenced straight away. A command without parameters therefore holds the text "None".
struct CommandHelp {
    const char* title;
    const char* description;
    const char* command;
    const char* parameters;
    const char* examples;  // each line is run with the program path prefixed
};

// Entries print in the order they stand here, and the printing loop takes its bounds from the
// array, so adding one needs no count elsewhere. Titles, descriptions and parameters end without a
// newline because the printer supplies it, while example lines end with one. An example line
// starts with a space, since it is joined directly to the program name. Square brackets mark the
// part of a command name that may be left out, as the first entry's examples show with both burn
// and b.
const CommandHelp COMMAND_HELP[] = {
    {"Burn flash",
     "Burns entire flash from raw binary image.",
     "b[urn]", "None",
     " -d /dev/vdt/vt23108_pci_cr0 -i image1.bin burn\n"
     " -d /dev/vdt/vt23108_pci_cr0 -guid 0x1234567800010 -i image1.bin b\n"},
    {"Burn Block",
     "Burns entire flash from raw binary image, as is. No checks are done on the flash or\n"
     "      on the given image file. No fields (such as VSD or GUIDs) are read from flash.",
     "bb", "None",
     " -d /dev/vdt/vt23108_pci_cr0 -i image1.bin bb\n"},
    {"Erase sector",
     "Erases a sector that contains specified address.",
     "e[rase]", "addr - address of word in sector that you want\n               to erase.",
     " -d /dev/vdt/vt23108_pci_cr0 erase 0x10000\n"},
    {"Query",
     "Query miscellaneous FW and flash parameters",
     "q[uery]", "None",
     " -d /dev/vdt/vt23108_pci_cr0 query\n"},
    {"Read Word",
     "Reads one dword from flash.",
     "rw", "addr - address of word to read",
     " -d /dev/vdt/vt23108_pci_cr0 rw 0x20\n"},
    {"Verify",
     "Verify entire flash.",
     "v[erify]", "None",
     " -d /dev/vdt/vt23108_pci_cr0 v\n"},
    {"Write word",
     "Writes one dword to flash. Note that the utility will read an entire flash sector,\n"
     "      modify one word and write the sector back. This may take a few seconds.",
     "ww", "addr - address of word\n        data - value of word",
     " -d /dev/vdt/vt23108_pci_cr0 ww 0x10008 0x5a445a44\n"},
    {"Write Word Not Erase",
     "Writes one dword to flash without sector erase. Note that the result of\n"
     "      operation is undefined and depends on flash type. Usually \"bitwise AND\"\n"
     "      (&) between specified word and previous flash contents will be written to\n"
     "      specified address.",
     "wwne", "addr - address of word\n        data - value of word",
     " -d /dev/vdt/vt23108_pci_cr0 wwne 0x10008 0x5a445a44\n"},
    {"Write Block Not Erase",
     "Writes a block of data to the flash without sector erase.",
     "wbne", "addr - address of block\n        size - size of data to write in bytes\n        data - data to write - space "
             "separated dwords",
     " -d /dev/vdt/vt23108_pci_cr0 wbne 0x10000 12 0x30000 0x76800 0x5a445a44\n"},
    {"Read Block",
     "Reads a data block from the flash and writes it to a file or to screen.",
     "rb", "addr - address of block\n        size - size of data to read in bytes\n        file - filename to write "
           "the block (raw binary). If not given, the data\n               is printed to screen",
     " -d /dev/vdt/vt23108_pci_cr0 rb 0x10000 100 file.bin\n"},
    {"Read Image",
     "Reads the FW image from the flash and writes it to a file.",
     "ri", "file - filename to write the image to (raw binary).",
     " -d /dev/vdt/vt23108_pci_cr0 ri file.bin\n"},
    {"Dump Configuration",
     "Print (to screen or to a file) the FW configuration text file used by the image generation process.\n"
     "      This command would fail if the image does not contain a FW configuration section. Existence of this\n"
     "      section depends on the version of the image generation tool.",
     "dc", "file - (optional) filename to write the dumped configuration to. If not given, the data\n"
           "               is printed to screen",
     " -d /dev/vdt/vt23108_pci_cr0 dc\n"},
};

}  // namespace

void print_usage() {
    // fputs sends the text as it is, with no format parsing and no newline added; the newline that
    // ends USAGE is what puts the summary on a line of its own.
    fputs(USAGE, stdout);
    // The pointer from c_str() is used within the same statement because a string returned by
    // value lives just until the end of the full expression.
    fputs(command_summary().c_str(), stdout);
    fputs("\n", stdout);
}

void print_extended_help() {
    printf("\n    Command descriptions:\n    ---------------------\n");
    for (const CommandHelp& h : COMMAND_HELP) {
        // The printer indents just the first line of a field. The six spaces here match the six
        // that continuation lines carry in the table, as in the Burn Block entry, so the two must
        // change together.
        printf("\n    * %s\n      %s\n\n", h.title, h.description);
        printf("    Command:\n        %s\n", h.command);
        // Parameters sit at eight spaces, and a second parameter in the table starts with the same
        // eight after its newline. Wrapped explanations use fifteen, the eight plus the seven
        // characters of "addr - " or "file - ".
        printf("    Parameters:\n        %s\n", h.parameters);
        printf("    Examples:\n");
        // Steps through the examples in place, without copying them. There is no increment because
        // the next start depends on where the line ended, and an empty text prints the heading
        // alone.
        for (const char* line = h.examples; *line;) {
            // Runs to a newline or to the terminator. For the Burn flash entry the first pass ends
            // after "burn" and the second after "b"; line then points at the terminator and the
            // outer loop finishes.
            const char* end = line;
            while (*end && *end != '\n') ++end;
            // The piece has no terminator at its end, so the precision limits how much is printed,
            // and %.*s takes that precision as an int, hence the cast. The Verify example gives 30
            // characters, leaving its newline out.
            printf("        ./fwburn%.*s\n", int(end - line), line);
            // Moves past the newline but stays put on the terminator, since one step further would
            // make the loop read beyond the string. A last line without a newline is thus still
            // printed and ends the loop.
            line = *end ? end + 1 : end;
        }
    }
    printf("\n");
}

}  // namespace fwburn
