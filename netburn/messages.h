// Every text the remote burner prints or raises, in one place. They are part of the tool's interface, byte for byte.
// Typed texts, not macros: they keep to their namespace, and the compiler still checks printf arguments against
// them.
#pragma once

namespace netburn_msg {

// ---- connection and transport
inline constexpr char ERR_SOCKET_STARTUP[] = "Winsock initialization failed (WSAStartup returned %d";
// Has no conversion, so it carries no system error text.
inline constexpr char ERR_SOCKET_CREATE[] = "Failed creating socket.";
inline constexpr char ERR_SOCKET_REUSE[] = "Failed creatindsetting socket option SO_REUSEADDR.";
// Takes the server first and the reason second, both as strings.
inline constexpr char ERR_RESOLVE[] = "Failed getting IP address for server %s: %s";
// The port is unsigned and the error a plain int, so an error code is printed as a number, not as
// words.
inline constexpr char ERR_CONNECT[] = "Failed connecting to %s:%u . Win socket error %d";
// Opens with the same words as the select and receive failures, so only the rest of the line tells
// them apart.
inline constexpr char ERR_SEND[] = "Failed remote read: %s";
inline constexpr char ERR_SELECT[] = "Failed remote read: select failed: %s";
// Takes the host as a string and the port as an unsigned number, in that order.
inline constexpr char ERR_READ_TIMEOUT[] = "Failed remote read: timeout while waiting for data from %s:%u.";
// The last string is the reason: the system's text, or TXT_CONNECTION_CLOSED when the peer closed.
inline constexpr char ERR_RECEIVE[] = "Failed remote read from server %s:%u. %s";
inline constexpr char ERR_RESPONSE_TOO_LARGE[] =
    "Failed remote read from server %s:%u. Response too large. Probably server is down.";
// A response that keeps coming, a byte at a time, past the wait for a whole one.
inline constexpr char ERR_ANSWER_DEADLINE[] =
    "Failed remote read: no complete response from %s:%u within %g seconds.";
inline constexpr char ERR_CONT_PROTOCOL[] =
    "Bus server protocol error: In ClientSocket::Respond(), After sending TO_BE_CONT, expected \"NsContinue\" "
    "from peer, bur received \"%s\"";
// The receive failure for a peer that closed the connection: no system error
// is pending then, so the text says what happened.
inline constexpr char TXT_CONNECTION_CLOSED[] = "Connection closed by peer.";

// ---- remote ROM interface
inline constexpr char ERR_UNKNOWN_OP[] = "Internal error: RemoteRomInterface::GenBaseRequest() : Unknown op type: %d";
// The command comes before the count, which must be a size_t for %zu.
inline constexpr char ERR_SINGLE_TARGET[] =
    "Fatal Error - Tried to run a single target command %s whith more than 1 active devices (%zu)";
inline constexpr char ERR_NO_CONVERTOR[] =
    "Address convertor not initiated while performing command '%s' to server %s .";
// The two counts differ in type: the capability is an unsigned int, the number of devices a
// size_t.
inline constexpr char ERR_MULTI_MAX[] =
    "Multi max violation. Server capability: %u devices. Trying to access %zu devices while performing "
    "command '%s' to server %s .";
inline constexpr char ERR_SERVER_FORMAT[] = "Given server must be in a TYPE:IP:PORT format (Got %s).";
inline constexpr char ERR_SERVER_TYPE[] = "Internal Error: Trying to burn using RemoteI2cInterface  when Server = %s.";
inline constexpr char ERR_PORT_FORMAT[] = "Bad port format (%s).";
inline constexpr char ERR_NO_VERSION[] = "Server %s: Cant get interface version. Got: %s";
// %g drops trailing zeros, so a version of 1.10 is printed as 1.1.
inline constexpr char ERR_OLD_VERSION[] =
    "%s interface version is %g. The required version is %g or above. Please update KORVA on the remote machine.";
inline constexpr char ERR_BAD_TCP_PORT[] = "Bad format of TCP port (%s) in device record";
inline constexpr char ERR_BAD_SYS_GUID[] = "Bad format of sys guid (%s) in device record";
inline constexpr char ERR_BAD_NODE_GUID[] = "Bad format of nore guid (%s) in device record";
inline constexpr char ERR_BAD_PORT_GUID[] = "Bad format of port guid (%s) in device record";
inline constexpr char ERR_BAD_PORT_NUM[] = "Bad format of port number (%s) in device record";
// A record with fewer elements than the six read: its last element cannot be
// taken, so it is reported as that element's bad format with an empty text.
inline constexpr char ERR_PORTS_INCONSISTENT[] =
    "Inconsistent ports num report for device %s Current = %u. Received record: \"%s\" .";
inline constexpr char ERR_RESPONSE_COUNT[] =
    "Error accessing to %s: Tried to access %zu devices, got response for %zu devices. Response: %s";
inline constexpr char ERR_EXTRACT[] = "Fatal Error: Failed extracting data out of response: \"%s\"";
// The sizes are decimal but the address is hex without a prefix: 64 bytes at 0x40 reads as "64
// bytes at 40".
inline constexpr char ERR_READ_SIZE[] =
    "RomInterface::Read() : Tried to read %u bytes at %x, more than any device holds (at most %u).";
// The address and both values are hex without a prefix, with what was written before what was
// read.
inline constexpr char ERR_VERIFY[] = "Error verifying data on address %x. Wrote %x, read %x .";
// Mixes bases: the address is hex and the sector size decimal, so an aligned address of 0x10000
// and a sector of 65536 show as 10000 and 65536.
inline constexpr char ERR_ERASE_ALIGN[] =
    "RemoteFlashInterface::Erase() : Trying to erase address %x, not aligned to flash sector size (%u)";
inline constexpr char ERR_SECTOR_SIZE_COUNT[] =
    "Tried to GetSectorSize() for %zu devices. GetSectorSize() is currently supported for 1 device only.";
inline constexpr char ERR_ATTR_NOT_NUMERIC[] =
    "Internal Error: Expected numeric value in Attribute response: %s. Full response: %s";
inline constexpr char ERR_ATTR_FORMAT[] = "Internal Error: Bad format of Attribute response: %s. Full response: %s";
inline constexpr char ERR_NO_SECTOR_SIZE[] = "GetSectorSize - Not implemented for interface %s.";
inline constexpr char ERR_NO_MORE_DEVICES[] = "No more accessible devices";
// Padded to 16 digits, so a GUID keeps its leading zeros. The %llx conversions need an unsigned
// long long, which uint64_t is not on every platform.
inline constexpr char ERR_NO_SUCH_DEVICE[] = "DeviceError(): 0x%016llx: No such device. (error: %s).";
inline constexpr char ERR_UNKNOWN_GUIDS[] =
    "Internal Error: RomInterface::SetActiveDevices() : Tried to set unknown guids: %s";
inline constexpr char ERR_GUIDS_PORTS[] = "RomInterface::GetField(GUIDS) with port guids size of %zu (must be 1 or 2).";
// The GUID here has neither prefix nor padding: 0x00F1E2D3C4B5A690 is printed as f1e2d3c4b5a690,
// so a search for the padded form does not find it.
inline constexpr char ERR_PORT_GUID_COUNT[] =
    "Internal Error: Device %llx declares %u ports, but %zu port guids are detected for it.";
// The field type is decimal and comes before the GUID.
inline constexpr char ERR_FIELD_NO_DEVICE[] =
    "RomInterface::GetField() : Tried to get field %d for non existing device 0x%016llx.";
inline constexpr char ERR_FIELD_UNKNOWN[] = "RomInterface::GetField() : Unknown field type: %d";
inline constexpr char TXT_NOT_ACCESSIBLE[] = "Device not accessible by server";
inline constexpr char TXT_ACCESS_CHECK_FAILED[] = "Failed checking access through server";
// The carriage return starts the line over, so the failure is written on top of an unfinished
// progress line. Both fields are strings, so a GUID has to be made into text before it can go in.
inline constexpr char BURN_FAILED_LINE[] = "\r-E- BURN FAILED:%s:%s\n";
inline constexpr char BURN_FAILED_ALL[] = "ALL";
inline constexpr char BURN_FAILED_GUID[] = "0x%016llx";

// ---- image
inline constexpr char ERR_NO_MAPPING[] = "Addr2OffsetDev: No mapping for the given addr (%x).";
// The device comes before the offset, both in hex: offset 8000028 on device 50 reads as
// 50:8000028.
inline constexpr char ERR_NO_LOCATION[] =
    "Can't convert dev/offset to address: No mapping for the given EE loaction  (%x:%x).";
inline constexpr char ERR_BIN_TYPE[] = "FW file type 'bin' not yet supported";
// Shows the whole path, not just the extension: x.hex gives (x.hex).
inline constexpr char ERR_FILE_TYPE[] = "Bad FW file type (%s). Supported types: img, bin";
inline constexpr char ERR_OPEN_WRITE[] = "FwImage::Open() : Open for write not yet implemented";
// The second string is the system's reason, such as "No such file or directory".
inline constexpr char ERR_CANT_OPEN[] = "Can't open file \"%s\" : %s";
inline constexpr char ERR_EXISTING_SECTION[] =
    "Internal Error:FwImage::SetSection() : Tried to set an existing section at addr %x";
// This and the other reader faults that begin with %s:%d take the image file's path and the line
// number first.
inline constexpr char ERR_END_FORMAT[] = "%s:%d: Wrong END section format - Sector name expected.";
// The name found at END comes first, the name from START second.
inline constexpr char ERR_END_NAME[] = "%s:%d: END Section name (%s) differs from start section name (%s).";
inline constexpr char ERR_DATA_MULTIPLE[] = "%s:%d: Section data line must have multiple of 4 bytes.";
inline constexpr char ERR_DATA_BYTE[] = "%s:%d: Data byte (%s) contains invalid characters";
// The count includes the directive itself: a REPLACE CRC line needs 8 words, so one with five
// numbers after CRC is a word short. No space stands between the number and "words".
inline constexpr char ERR_DIRECTIVE_WORDS[] = "%s:%d: '%s' directive must contain %dwords.";
inline constexpr char ERR_REPLACE_TYPE[] = "%s:%d: Unknown replace field type '%s' .";
// Ends its own line and is only a warning: a BSN replace for device type 43132 is dropped and the
// file still loads.
inline constexpr char WARN_REPLACE_IGNORED[] = "-W- *** REPLACES OF TYPE %s ARE IGNORED FOR DEVICE TYPE %d ***\n";
// The index is shown as the word the file holds, not as a parsed number.
inline constexpr char ERR_IMAGE_INDEX[] = "%s:%d: '%s' directive - image index (%s) can be iether 0 or 1";
inline constexpr char ERR_SIGNATURE_SET[] = "%s:%d: Tried to set signature %d which is already set";
inline constexpr char ERR_PARSE_OFFSET[] = "%s:%d: Error parsing offset (%s).";
inline constexpr char ERR_PARSE_DEVICE[] = "%s:%d: Error parsing dev addr (%s).";
// Device addresses are hex, so 100 is 256 and no longer fits in 8 bits.
inline constexpr char ERR_DEVICE_WIDTH[] = "%s:%d: Device addr must be 8 bits (%s).";
// Raised, for example, when an IMAGE directive on device 50 is followed by another DEVMAP: by then
// an address has been placed through the map.
inline constexpr char ERR_DEVMAP_LATE[] =
    "%s:%d: 'DEVMAP' directive must precede the sections and the directives that place addresses.";
// Both numbers are hex, the size as a size_t. Eight bytes at 4 on a device of 8 end at 12, so they
// raise this, while eight bytes at 0 fit.
inline constexpr char ERR_SECTION_PAST_DEVICE[] =
    "%s:%d: Section %s (0x%zx bytes at address 0x%x) runs past the end of its device.";
// Gives no line number, since the fault is the end of the file itself.
inline constexpr char ERR_SECTION_UNENDED[] = "%s: The file ends inside section %s: it is incomplete.";
// For an index other than 0 or 1. A valid index whose address was not set gets ERR_FIELD_UNSET
// instead.
inline constexpr char ERR_FIELD_INDEX[] = "FwImage::CheckInit Internal error: Trying to access field %s with index %d";
inline constexpr char ERR_FIELD_UNSET[] = "FwImage: Tried to access uninitiated field %s[%d] . Check file %s";
inline constexpr char ERR_NO_FIRST_SECTOR[] =
    "Can't find a sector addres that matches first image address (0x%x. Check file \"%s\" .";
// The type is hex and the section size decimal.
inline constexpr char ERR_FIELD_CROSSES[] =
    "Replace field (from:%x, type:%x) crosses image section (addr:%x , size:%u).";
// The range's size is hex but the section's is decimal, so equal sizes look different: 0x100
// appears as 100 and as 256.
inline constexpr char ERR_CRC_CROSSES[] = "Replace CRC (from:%x, size:%x) crosses image section (addr:%x , size:%u).";
// A pointer sector directive that names an address no section of the file starts at.
inline constexpr char ERR_NO_PS_SECTION[] =
    "FwImage: No section starts at the pointer sector address %x . Check file %s";
// The check of what a burn would write, before it writes anything.
inline constexpr char ERR_IMAGE_CHECK[] = "The image can't be burnt: its %s copy, as it would be written, fails the check: %s";
// These three names fill the first field of ERR_IMAGE_CHECK. "one" is for an image that is checked
// in a single layout rather than once per copy.
inline constexpr char CHECK_COPY_FIRST[] = "first";
inline constexpr char CHECK_COPY_SECOND[] = "second";
inline constexpr char CHECK_COPY_ONLY[] = "one";
// The last field needs a size_t, the other two unsigned ints. The length is decimal, the address
// and the end hex.
inline constexpr char TXT_CHECK_PAST_END[] = "%u bytes at %x lie past the image's end (%zx)";
// Takes the length, the EEPROM, the offset and the EEPROM's size. Only the length is decimal.
inline constexpr char TXT_CHECK_PAST_EEPROM[] = "%u bytes at %02x:%x lie past the EEPROM's end (%x)";
inline constexpr char TXT_CHECK_NO_EEPROM[] = "the image's device map has no EEPROM %02x";
// Raised when the verify walk passes but did not find the layout to be failsafe.
inline constexpr char TXT_NOT_FAILSAFE_IMAGE[] = "it is not a failsafe image";
// Raised when the copy's address maps to an offset other than 0. With a first EEPROM of 8000
// bytes, a copy at 8004 has offset 4 in the second.
inline constexpr char TXT_COPY_NOT_AT_EEPROM_START[] = "it does not begin at the start of an EEPROM";
// Follows from filling known GUIDs into the layout and looking for them through the image's own
// pointers or special fields.
inline constexpr char TXT_GUIDS_ELSEWHERE[] = "the device's GUIDs would not be where its firmware reads them";
// Order counts: entries are compared one by one by address and size, after table entries with both
// at zero are dropped.
inline constexpr char TXT_TABLE_NOT_MAP[] = "its EEPROM table differs from the image's device map (DEVMAP)";
inline constexpr char STATUS_HEAD[] = " FwImage Status (loaded from %s):\n";
inline constexpr char STATUS_RULE[] = "===========================================\n\n";
inline constexpr char STATUS_SECTIONS[] = "Sections:\n";
// The widths match STATUS_SECTION: 11 is the two device digits, the colon and the eight offset
// digits. Change both together.
inline constexpr char STATUS_SECTION_HEAD[] = " %-30s %-8s %11s %8s\n\n";
// The size is hex too, padded with spaces rather than zeros.
inline constexpr char STATUS_SECTION[] = " %-30s %08x %02x:%08x %8x\n";
inline constexpr char STATUS_DEVMAP[] = "DevMap:\n";
inline constexpr char STATUS_DEVMAP_HEAD[] = "   Dev   Size\n\n";
// Starts with the entry's index in the map, so the first EEPROM prints as "0 50  00008000".
inline constexpr char STATUS_DEVMAP_ENTRY[] = "%d %02x  %08x\n";

// ---- burn algorithms
inline constexpr char GENERIC_BURNING[] = "-I- Generic Burning:\n";
// The percent sign stands before the number, as in "%42". With no newline, the next line written
// overwrites this one.
inline constexpr char PROGRESS_PERCENT[] = "\r%c %s - %%%2u";
// What follows the label is seven characters, as long as " - %100", so it covers the widest
// percentage before ending the line.
inline constexpr char PROGRESS_DONE[] = "\r%c %s -  OK \n";
// Each escaped backslash is one character, so there are eight frames, a turn of four given twice.
// An index must stay within 0 to 7, since 8 is the terminating zero.
inline constexpr char PROGRESS_SPINNER[] = "-\\|/-\\|/";
inline constexpr char LABEL_BURNING[] = "Burning ";
inline constexpr char ERR_BAD_DEVICE_TYPE[] = "Bad device type.";
inline constexpr char TXT_NOT_FAILSAFE[] = "Image on device is not failsafe. Can't perform failsafe burn";
inline constexpr char INVARIANT_CHANGED[] = "-I- Changes in invariant sector detected for %zu devices.\n";
// Leaves the line open for INVARIANT_DONE, which ends it.
inline constexpr char INVARIANT_UPDATING[] = "-I- Updating invariant sector (non failsafe) ... ";
inline constexpr char INVARIANT_DONE[] = " Done.\n";
inline constexpr char TXT_INVARIANT_DIFFERS[] =
    "Invariant sector on device differs from invariant sector in the given image. Can't perform failsafe burn";
inline constexpr char TOTAL_DEVICES[] = "-I- Total devices:      %zu\n";
inline constexpr char BOTH_VALID[] = "-I- Both images valid:  %zu\n";
inline constexpr char NONE_VALID[] = "-I- No image valid:     %zu\n";
inline constexpr char FIRST_VALID[] = "-I- First  image valid: %zu\n";
inline constexpr char SECOND_VALID[] = "-I- Second image valid: %zu\n";
inline constexpr char TXT_BOTH_INVALID[] = "Both images are invalid. Can't perform failsafe burn";
// The GUID is the only argument. The addresses come in COPYING_IMAGE.
inline constexpr char MOVING_IMAGE[] =
    "-I- Device: 0x%016llx: New image too big to fit as first image. Moving image position on the device\n";
inline constexpr char COPYING_IMAGE[] = "-I- Copying device image from address %x to %x.\n";
inline constexpr char BURNING_DEVICES[] = "-I- Burning new FW to %zu device(s).\n";
// The labels with a %s must be formatted with a copy's name before they can serve as the text of a
// progress line. The trailing spaces keep the marks after them in one column.
inline constexpr char LABEL_INVALIDATE_SIGNATURE[] = "Invalidating %s image signature               ";
inline constexpr char LABEL_BURN_IMAGE[] = "Burning      %s image                         ";
inline constexpr char LABEL_BURN_PS[] = "Burning      %s pointer sector                ";
inline constexpr char LABEL_VALIDATE[] = "Validating   %s image                         ";
inline constexpr char LABEL_INVALIDATE_OTHER[] = "Invalidating %s image                         ";
// The trailing space makes it six characters, as wide as "second", so the labels built from either
// have the same length.
inline constexpr char COPY_FIRST[] = "first ";
inline constexpr char COPY_SECOND[] = "second";
inline constexpr char NAME_POINTER_SECTION[] = "Pointer section";
inline constexpr char NAME_MOVED_IMAGE[] = "Image";
// Both sizes are hex without a prefix, the needed one first.
inline constexpr char TXT_FLASH_TOO_SMALL[] =
    "The new image needs %x bytes of flash, the device has %x. Can't perform failsafe burn";
// Takes four numbers, all hex: the image's length, its present address, the address to move to and
// the one it must end before.
inline constexpr char TXT_CANT_MOVE[] =
    "The device's image (%x bytes at %x) can't be moved to %x: it must lie in the flash and end before %x. Can't "
    "perform failsafe burn";
// Check only: what a burn would do to each device.
inline constexpr char CHECK_INVARIANT[] = "-I- Device: 0x%016llx: would update the invariant sector (non failsafe)\n";
inline constexpr char CHECK_MOVE[] = "-I- Device: 0x%016llx: would move its image from address %x to %x\n";
inline constexpr char CHECK_BURN[] = "-I- Device: 0x%016llx: would burn the new FW as its %s image\n";
inline constexpr char CHECK_GENERIC[] = "-I- Device: 0x%016llx: would burn the whole image (not failsafe)\n";
// Differs from TXT_BOTH_INVALID by a dash and a final period, so the two cannot be merged without
// changing the output.
inline constexpr char TXT_SWITCH_BOTH_INVALID[] = "Both images are invalid - Can't perform failsafe burn.";
inline constexpr char ERR_ALL_CANT_FAILSAFE[] = "All devices can't be failsafe burnt";
inline constexpr char SW_TOTAL[] = "-I- Total devices:   %zu\n";
inline constexpr char SW_BOTH[] = "-I- Both valid:      %zu\n";
// The four letters of "Frst" and "Scnd" keep the counts of the two lines in one column.
inline constexpr char SW_FIRST[] = "-I- Frst only valid: %zu\n";
inline constexpr char SW_SECOND[] = "-I- Scnd only valid: %zu\n";
inline constexpr char LABEL_SW_BURN[] = "Burning    %s image with invalidated signature";
inline constexpr char LABEL_SW_VALIDATE[] = "Validating %s image                           ";

// ---- front end
inline constexpr char NETBURN_VERSION[] = "1.0.0";
inline constexpr char KORVA_VERSION[] = "KORVA_BLD_VER";
inline constexpr char BUILD_TEXT[] = "D";
inline constexpr char REVISION_TEXT[] = "$Revision: 2879 $";
inline constexpr char VERSION[] = "netburn %s, KORVA %s, BUILD %s\n";
// Takes the same three strings as VERSION and then the revision.
inline constexpr char VERSION_CVS[] = "netburn %s, KORVA %s, BUILD %s, CVS %s\n";
// The file just given comes first and the earlier one second, the reverse of the order on the
// command line.
inline constexpr char ERR_IMAGE_TWICE[] =
    "FW image file may be specified onyl once.\nNew FW image file: \"%s\", Old FW image file: \"%s\"\n";
inline constexpr char ERR_GUID_PARSE[] = "Error parsing guid #%zu in the given list.";
inline constexpr char BAD_M[] = "Bad argument to -m flag\n";
inline constexpr char ILLEGAL_M[] = "Illegal value to -m flag: %d\n";
inline constexpr char VERBOSITY[] = "-W- Setting verbosity to %s ignored (not yet implemented)\n";
inline constexpr char MISSED_PARAMETER[] = "Missed parameter after \"%s\" switch\n";
inline constexpr char UNEXPECTED_PARAMETER[] = "Unexpected parameter \"%s\" is specified.\n";
inline constexpr char INVALID_SWITCH[] = "Invalid switch \"%s\" is specified.\n";
inline constexpr char NO_SERVER[] = "-E- -s <server> flag must be specified\n";
inline constexpr char NO_TARGETS[] = "-E- No target devices given (-g <guids> flag).\n";
inline constexpr char ERR_LOCAL_DEVICE[] = "GetRomInterface() for local dev - NOT YET IMPLEMENTED";
// The type number is joined to VT, so 43132 prints as VT43132.
inline constexpr char ERR_NO_ROM_INTERFACE[] = "Device VT%d Rom Interface not supported yet";
inline constexpr char BURN_SUCCEEDED[] = "-I- BURN SUCCEEDED\n";
// The last line of a run in which some devices failed; each has had its own failure line.
inline constexpr char BURN_COUNTS[] = "-I- Devices burnt: %zu, failed: %zu, skipped: %zu\n";
// The failed count comes before the total.
inline constexpr char BURN_FAILED_SUMMARY[] = "-E- BURN FAILED ON %zu OF %zu DEVICES\n";
// The image's type is a number but the device's is a string, so the caller passes a name for the
// latter.
inline constexpr char TXT_TYPE_MISMATCH[] = "The image is for device type %d, the device is a %s. Can't burn";
// The image file a run without -f reads, as the help text names it.
inline constexpr char DEFAULT_IMAGE[] = "IMAGE.IMG";
// Holds no conversions. The version and the default image name are written out here because
// constants cannot be joined to literals, so a change to NETBURN_VERSION or DEFAULT_IMAGE must be
// repeated here.
inline constexpr char HELP_TEXT[] =
    "FirmWare Burning Tool\n"
    "   Required arguments:\n"
    "      -f - The image file you wish to install FW (default IMAGE.IMG).\n"
    "      -s - Server to burn through. format: Type:<ip|hostname>:port\n"
    "           Example: -s IB:192.168.1.12:26519\n"
    "      -g - Guids of the devices to burn, separated by commas.\n"
    "\n"
    "   Options:\n"
    "      -h - Help.\n"
    "      -v - Version.\n"
    "      -V - Verbose mode (DEBUG / WARNING / INFORM).\n"
    "      -m - Chunk alignment (log2) Default - 5 (32 bytes).\n"
    "      -n - Allow no fail-safe burning.\n"
    "\n"
    " version: "
    "1.0.0"
    "\n\n";

}  // namespace netburn_msg
