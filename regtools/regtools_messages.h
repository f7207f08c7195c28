// Every text that the register tools (vdt, vread, vwrite, i2c, vdtdump) print, in one place. They are part of the
// tools' interface, byte for byte. Typed texts, not macros: they keep to their namespace, and the compiler still
// checks printf arguments against them.
#pragma once

namespace regtools_msg {

// Every tool
inline constexpr char SYSTEM_ERROR[] = "%s: %s\n";

// i2c
inline constexpr char TOO_FEW[] = "Too few parameters.\n\n";
inline constexpr char INVALID_SWITCH[] = "Invalid switch \"%s\".\n\n";
inline constexpr char A_EXPECTED[] = "After \"-a\" switch address width is expected.\n\n";
inline constexpr char A_SYNTAX[] = "Address width syntax error.\n\n";
// Takes the refused width as an int.
inline constexpr char A_INVALID[] = "Address width %d is invalid. May be 0, 1, 2 or 4.\n\n";
inline constexpr char D_EXPECTED[] = "After \"-d\" switch data width is expected.\n\n";
inline constexpr char D_AFTER_X[] = "Options \"-d\" and \"-x\" are mutually exclisive.\n\n";
inline constexpr char WIDTH_SYNTAX[] = "Data width syntax error.\n\n";
inline constexpr char D_INVALID[] = "Data width %d is invalid. May be 1, 2 or 4.\n\n";
inline constexpr char X_EXPECTED[] = "After \"-x\" switch data width is expected.\n\n";
inline constexpr char X_AFTER_D[] = "Options \"-x\" and \"-d\" are mutually exclisive.\n\n";
// Takes two ints in this order: the refused width, then the upper limit.
inline constexpr char X_INVALID[] = "Data width %d is invalid. Should be >= 0 and <= %d.\n\n";
inline constexpr char INVALID_COMMAND[] = "Invalid command \"%s\". May be \"r\" or \"w\".\n\n";
inline constexpr char SLAVE_SYNTAX[] = "I2C Slave address syntax error.\n\n";
inline constexpr char REGISTER_SYNTAX[] = "Register syntax error.\n\n";
inline constexpr char DATA_SYNTAX[] = "Data syntax error.\n\n";
inline constexpr char ODD_STRING[] = "Data string length must be even.\n\n";
// The first argument must be a size_t and the second an int; mixing them up is undefined behaviour
// in printf.
inline constexpr char SHORT_STRING[] = "Data string has %zu bytes, %d expected.\n\n";
inline constexpr char STRING_SYNTAX[] = "Data string syntax error (%s).\n\n";
inline constexpr char TOO_MANY_READ[] = "Too many parameters (for read command).\n\n";
inline constexpr char TOO_FEW_READ[] = "Too few parameters (for read command).\n\n";
inline constexpr char TOO_FEW_WRITE[] = "Too few parameters (for write command).\n\n";
// Takes the slave as an unsigned int, then the error text. WRITE_ERROR takes the same pair.
inline constexpr char READ_ERROR[] = "I2C read error, slave=0x%x: %s\n";
inline constexpr char WRITE_ERROR[] = "I2C write error, slave=0x%x: %s\n";
// Holds the usage's only conversion, the program name. The option list is a separate text without
// conversions.
inline constexpr char USAGE_HEAD[] = "\nUsage:\n\n\t%s [OPTIONS] <device> <cmd> <i2c_addr> <addr> [<data>]\n\n";
// A percent sign added here would be taken for a conversion if the text is passed to printf as its
// format.
inline constexpr char USAGE_BODY[] =
    "Options:\n"
    "\t-h           Print this help and exit.\n"
    "\t-a <width>   Register address width in bytes: 0, 1, 2 or 4 (default 1).\n"
    "\t-d <width>   Data width in bytes: 1, 2 or 4 (default 1).\n"
    "\t-x <length>  Data length in bytes, 0 to 64; the data is given and shown as a\n"
    "\t             string of hex digits, two per byte. Excludes \"-d\".\n"
    "\n"
    "Parameters:\n"
    "\t<device>     The device the slave sits behind.\n"
    "\t<cmd>        \"r\" to read, \"w\" to write.\n"
    "\t<i2c_addr>   I2C slave address.\n"
    "\t<addr>       Register address inside the slave (not sent with \"-a 0\").\n"
    "\t<data>       The data to write (write command only).\n"
    "\n"
    "All parameters are hexadecimal. The return code is zero only on success.\n";
// Two digits a byte, so 0x0a prints as "0a". Pass an unsigned byte: 0x80 in a signed char would
// widen to a negative int and print as "ffffff80".
inline constexpr char I2C_BYTE[] = "%02x";
// Kept apart from I2C_BYTE, so that several bytes can share one line.
inline constexpr char I2C_END[] = "\n";
// The star takes the digit count as an int before the value: 4 and 0x1f print "001f".
inline constexpr char I2C_VALUE[] = "%0*x\n";

// vread and vwrite
inline constexpr char VREAD_USAGE[] = "%s <device> <addr> [<i2c_slave>]\n";
// One printf call picks this or VREAD_USAGE and passes just argv[0], so both must keep to a single
// %s.
inline constexpr char VWRITE_USAGE[] = "%s <device> <addr> <value> [<i2c_slave>]\n";
inline constexpr char READ_SHORT[] = "Read only %d bytes\n";
// Picked against READ_SHORT in one printf call with one int, the 0 to 3 bytes moved; the two must
// take the same argument.
inline constexpr char WRITE_SHORT[] = "Write only %d bytes\n";
// Both numbers are padded to eight digits: address 0x10000 prints as 0x00010000.
inline constexpr char READ_RESULT[] = "Read 0x%08x:0x%08x\n";

// vdt
inline constexpr char VDT_USAGE[] = "%s: List available vdt devices.\nUsage: %s status\n";
inline constexpr char LIST_FAILED[] = "-E- Error getting devices\n";
// Printed ahead of the names in the text form only.
inline constexpr char FOUND[] = "Found %d devices:\n";
// "vdt --json status": one JSON object a device instead of the list.
inline constexpr char VDT_JSON[] = "--json";
inline constexpr char DEVICE_LINE[] = "  %s\n";
// Chosen instead of DEVICE_LINE for a simulated device; both take the name alone.
inline constexpr char SIMULATED_DEVICE_LINE[] = "  %s (simulated)\n";

// vdtdump
inline constexpr char VDTDUMP_USAGE[] = "Usage: %s <device> [i2c-slave].\n";
inline constexpr char OPEN_FAILED[] = "Unable to open device %s. Exiting.\n";
// The precision pads with zeros, so 0xf0014 prints as 0x000f0014. The code is the read's return
// value, such as -1, not errno.
inline constexpr char READ_FAILED[] = "Unable to read address 0x%8.8x.Error code: %d.\n";
// vdtdump passes the ids already cut to 16 bits, so the upper four digits print as zeros.
inline constexpr char UNEXPECTED_ID[] = "Unexpected id: Hca: 0x%8.8x. Switch: 0x%8.8x Exiting.\n";
// A line is 22 characters long with its newline, which the vdtdump tests count on.
inline constexpr char REGISTER_LINE[] = "0x%8.8x 0x%8.8x\n";

}  // namespace regtools_msg
