// eeburn's help and extended help.
#include <cstdio>

#include "eeburn/command_line.h"

namespace eeburn {

namespace {

// Prints the usage text, and on request the longer description of the commands, to standard
// output. The text comes from three sources that print_help() joins in a fixed order: this block
// of switches, a command summary built by command_summary() in the order of SUMMARY_ORDER, and the
// hand-written COMMANDS. This block ends with the heading of the summary, so the summary has to
// follow it directly.
const char HELP[] =
    "\n"
    "    EEBURN - Eeprom FW burning tool for Vantrel FX/FX3 switches.\n"
    "\n"
    "    Usage:\n"
    "    ------\n"
    "\n"
    "        eeburn [switches...] <command> [parameters...]\n"
    "\n"
    "\n"
    "    Switches summary:\n"
    "    -----------------\n"
    "        -d[evice] <device> - Device the eeproms are connected to.\n"
    "                             Commands affected: all\n"
    "\n"
    "        -i[mage] <image>   - Image file (.img).\n"
    "                             Commands affected: burn, bb, query, verify\n"
    "\n"
    "        -guid <GUID>       - Use the given GUID as the node GUID.\n"
    "                             Commands affected: burn\n"
    "\n"
    "        -sysguid  <GUID>   - Use the given GUID as the system image GUID.\n"
    "                             Commands affected: burn\n"
    "\n"
    "        -bsn <BSN>         - Use the given Board Serial Number.\n"
    "                             Valid BSN format is:\n"
    "                                       VTxxxxx[-]R[xx]ddmmyy-nnn[-cc]\n"
    "                             Commands affected: burn\n"
    "\n"
    "        -ndesc <Descr>     - Use the given string (max 64 characters) as the node description.\n"
    "                             Commands affected: burn\n"
    "\n"
    "        -fx3_i2c <i2c_addr>- I2C address of the FX3 device (default 0x6c).\n"
    "                             The eeprom addresses are read from it.\n"
    "\n"
    "        -pe_i2c <i2c_addr> - I2C address of the primary image eeprom.\n"
    "                             When given, the FX3 device is not queried.\n"
    "\n"
    "        -se_i2c <i2c_addr> - I2C address of the secondary image eeprom.\n"
    "\n"
    "        -h[elp]            - Prints this message and exits.\n"
    "        -hh                - Prints extended command help and exits.\n"
    "\n"
    "        -nofs              - Burn image not in failsafe mode.\n"
    "\n"
    "        -y[es]             - Non interactive mode - assume answer\n"
    "                             \"yes\" to all questions.\n"
    "\n"
    "        -v                 - Version info.\n"
    "\n"
    "    Commands summary (use -hh flag for full commands description):\n"
    "    -----------------\n";

// The help lists the commands in an order of its own.
const int SUMMARY_ORDER[] = {CMD_BURN, CMD_QUERY, CMD_VERIFY, CMD_BB, CMD_RI};

// These descriptions are plain text with no link to SUMMARY_ORDER, so a command that is added,
// renamed or removed has to be changed in both places. The order differs as well: bb stands second
// here but fourth in the summary. Some examples use the short forms b, q and v in place of the
// full command name.
const char COMMANDS[] =
    "\n"
    "    Command:\n"
    "        burn\n"
    "    Description:\n"
    "        Burn the given image into the switch eeproms. In failsafe mode the copy that is\n"
    "        not running is written and verified first; the board's GUIDs, node description\n"
    "        and serial number are kept unless given on the command line.\n"
    "    Examples:\n"
    "        eeburn -d /dev/vdt/vtusb-1 -i image1.img burn\n"
    "        eeburn -d /dev/vdt/vtusb-1 -guid 0x2c9000100d050 -i image1.img b\n"
    "\n"
    "    Command:\n"
    "        bb\n"
    "    Description:\n"
    "        Burn Block - Burns the given image as is. No checks are done.\n"
    "    Example:\n"
    "        eeburn -d /dev/vdt/vtusb-1 -i image1.img bb\n"
    "\n"
    "    Command:\n"
    "        query\n"
    "    Description:\n"
    "        Query the node GUID, system image GUID, node description, board serial number\n"
    "        and PSID of the image on the eeproms or in the image file.\n"
    "    Examples:\n"
    "        eeburn -d /dev/vdt/vtusb-1 query\n"
    "        eeburn -i image1.img q\n"
    "\n"
    "    Command:\n"
    "        verify\n"
    "    Description:\n"
    "        Verify the primary and secondary image on the eeproms or in the image file.\n"
    "    Examples:\n"
    "        eeburn -d /dev/vdt/vtusb-1 verify\n"
    "        eeburn -i image1.img v\n"
    "\n"
    "    Command:\n"
    "        ri\n"
    "    Parameters:\n"
    "        <output image file>\n"
    "    Description:\n"
    "        Read the fw image on the flash into an image file.\n"
    "    Example:\n"
    "        eeburn -d /dev/vdt/vtusb-1 ri image1.img\n"
    "\n";

}  // namespace

// The extended form adds to the short one and does not replace it, so a reader of the long help
// sees the switches and the summary first. The function only prints; ending the program is left to
// the caller.
void print_help(bool extended) {
    // fputs() takes the text as it is, so a percent sign added to the help needs no escaping, and
    // it adds no newline, which is why each piece carries its own.
    fputs(HELP, stdout);
    // The string behind c_str() lives until this statement ends, which is long enough for fputs()
    // to write it.
    fputs(command_summary(SUMMARY_ORDER).c_str(), stdout);
    fputs("\n", stdout);
    // COMMANDS begins with an empty line of its own, which sets it off from the summary.
    if (extended) fputs(COMMANDS, stdout);
}

}  // namespace eeburn
