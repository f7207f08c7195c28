// Every text that the image creator's command level prints, byte for byte.
#pragma once

namespace fwgen_msg {

// Version texts: the tool, the second version, the build letter, the revision.
inline constexpr char TOOL_VERSION[] = "1.2.0";
// Printed second in both version lines: "-v" gives "fwgen 1.2.0, 1.0.2, BUILD D".
inline constexpr char SECOND_VERSION[] = "1.0.2";
inline constexpr char BUILD_LETTER[] = "D";
// The expected "-vv" output is "SVN Revision: 3457 $": the leading dollar sign is not printed, the
// trailing one is.
inline constexpr char REVISION[] = "$Revision: 3457 $";
// Takes the tool version, the second version and the build letter, in that order.
inline constexpr char VERSION[] = "fwgen %s, %s, BUILD %s\n";
// As VERSION, with the revision text as a fourth argument.
inline constexpr char VERSION_VV[] = "fwgen %s, %s, BUILD %s, SVN %s\n";

// Given twice: the new value, then the earlier one.
inline constexpr char TWICE_FW[] =
    "FW image file may be specified onyl once.\nNew FW image file: \"%s\", Old FW image file: \"%s\"\n";
// The abbreviated switch counts as the same one: "-wrimage a -w b" prints "b" as new and "a" as
// old.
inline constexpr char TWICE_IMAGE[] =
    "Image output file may be specified only once.\nNew image file: \"%s\", Old image file: \"%s\"\n";
inline constexpr char TWICE_FORMAT[] =
    "Output image format may be specified only once.\nNew image format: \"%s\", Old image format: \"%s\"\n";
inline constexpr char TWICE_EXP_ROM[] =
    "Expansion rom file may be specified only once.\nNew rom file: \"%s\", Old rom file: \"%s\"\n";
inline constexpr char TWICE_USER_DATA[] =
    "User data file may be specified only once.\nNew file: \"%s\", Old file: \"%s\"\n";
// Shared by -wrconf and -wrconf_no_def, which set the same path: giving one after the other is
// refused as a repeat, just like giving one of them twice.
inline constexpr char TWICE_WRCONF[] = "Output configuration file may be specified only once.\nNew conf.file name: "
                                       "\"%s\", Old conf.file name: \"%s\"\n";
inline constexpr char TWICE_PERL[] = "Perl replacement file may be specified only once.\nNew perl replacement file "
                                     "name: \"%s\", Old perl replacement file name: \"%s\"\n";

// Command line.
inline constexpr char UNEXPECTED_PARAMETER[] = "Unexpected parameter \"%s\" is specified.\n";
// The switch is not always shown as typed: "-dev_type" is reported as "-dev", and
// "-FW.max_links,0x10" without its dash.
inline constexpr char MISSED_PARAMETER[] = "Missed parameter after \"%s\" switch\n";
// Here the switch is shown as typed, dashes included, as in "--nowarningsx".
inline constexpr char INVALID_SWITCH[] = "Invalid switch \"%s\" is specified.\n";
// Device names are matched with their case, so "vt23108" ends here although "VT23108" is
// supported.
inline constexpr char UNSUPPORTED_DEVICE[] = "Unsupported device type: %s\n";

// The run.
inline constexpr char SAME_CONF_FILE[] = "It is impossible to read and to write parameters from/to same file (%s)\n";
inline constexpr char NO_FIRMWARE[] = "Firmware image must be specified.\n";
// Frame for a reason held elsewhere, such as the error text of the source, the store or the image.
// The messages below that begin with "-E-" carry the prefix themselves and are printed directly,
// so passing one through this frame would double it.
inline constexpr char ERROR[] = "\n-E- %s\n";
inline constexpr char EXP_ROM_HCA_ONLY[] = "\n-E- Expansion rom file can be given to HCA's only.\n";
inline constexpr char USER_DATA_HCA_ONLY[] = "\n-E- User data file can be given to HCA's only.\n";
// The device id is unsigned in the options; the caller casts it to int to match %d.
inline constexpr char UNKNOWN_DEVICE[] = "\n-E- Unknown device type (%d)\n";
// Covers two cases: an allocation that throws while the image is created, and a factory that
// returns no image and no error text.
inline constexpr char NO_MEMORY[] = "\n-E- Memory allocation failed\n";
inline constexpr char FW_VERSION[] = "%d.%d.%d\n";
// Has no newline of its own, so the line ends only where the reason put in for %s brings one, as
// "Can't get version info\n" does in the test's fake image.
inline constexpr char NO_FW_VERSION[] = "Can't read fw revision: %s";
// Takes the whole switch text and then the GEO part alone: "IB.nodeguid_31_0,x1" and "x1".
inline constexpr char INVALID_GEO[] = "\nParameter \"%s\" - invalid GEO id (%s)\n";
inline constexpr char INVALID_SYNTAX[] = "\nParameter \"%s\" - invalid syntax.\n";
// Gets the name without its GEO part, since the name alone is what was looked up.
inline constexpr char PARAM_NOT_FOUND[] = "Parameter \"%s\" not found.\n";
// Gets the switch text with its GEO part, then the parameter's own reason, which names the
// parameter again.
inline constexpr char PARAM_FAILED[] = "Parameter \"%s\":  %s\n";
// The name is filled in because the enabling parameter has two possible names; the message shows
// the one the definitions hold.
inline constexpr char EXP_ROM_NOT_ENABLED[] = "\n-E- An expansion rom file is given, but parameter \"%s\" is not set.\n";
inline constexpr char EXP_ROM_MISSING[] = "\n-E- Parameter \"%s\" is set, but an expansion rom file not is given.\n";
// Not a message by itself: it is passed to Param::assign as the source of a value and turns up
// inside warnings, as in "already assigned in command line".
inline constexpr char COMMAND_LINE_SOURCE[] = "command line";

// The usage text, with the program's invocation name for %s.
inline constexpr char USAGE[] =
    "\n"
    "          Ferrox-III EEPROM management/burning tool.\n"
    "          -----------------------------------------------\n"
    "\n"
    "Usage:\n"
    "------\n"
    "\n"
    "        %s [SWITCHES]\n"
    "\n"
    "Short switches summary:\n"
    "        -help\n"
    "             Print this mesage\n"
    "        -nowarn\n"
    "             Do not print some warnings\n"
    "        -nofs\n"
    "             Resulting image will not be failsafe\n"
    "        -version\n"
    "             Print version number\n"
    "        -dev_type <Device type>\n"
    "             The device for which the image is generated.\n"
    "             Supported devices: VT47396 , VT23108, VT25208, VT25218, VT24204, VT25204\n"
    "        -fw          <FW image filename>\n"
    "             Specify input file with the FW\n"
    "        -conf        <input config file filename>\n"
    "             Read configuration (.INI) file\n"
    "        -wrconf      <output config file filename>\n"
    "             Write configuration (.INI) file\n"
    "        -wrimage     <output EEPROM image filename>\n"
    "             Write resulting image to file.\n"
    "        -format      <output EEPROM image format>\n"
    "             Output image format. May be IMAGE, DWORDS or BINARY.\n"
    "             Default is IMAGE.\n"
    "        -fwver\n"
    "             Print version of the given fw and exit\n"
    "        -exp_rom <expansion rom file>\n"
    "             Integrate the given expention file (in .img or .bin format) to the\n"
    "             firmware image (HCA's only).\n"
    "        -no_vsd_swap\n"
    "             Do not swap the VPD field in a pointer section. Not needed in most cases\n"
    "        -GROUP.PARAM <Value>\n"
    "             Set value to specified parameter.\n";

}  // namespace fwgen_msg
