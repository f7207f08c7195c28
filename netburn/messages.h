// Every text the remote burner prints or raises, in one place. They are part
// of the tool's interface, byte for byte. Format texts are macros so that the
// compiler checks their arguments.
#pragma once

// ---- connection and transport
#define ERR_SOCKET_STARTUP "Winsock initialization failed (WSAStartup returned %d"
#define ERR_SOCKET_CREATE "Failed creating socket."
#define ERR_SOCKET_REUSE "Failed creatindsetting socket option SO_REUSEADDR."
#define ERR_RESOLVE "Failed getting IP address for server %s: %s"
#define ERR_CONNECT "Failed connecting to %s:%u . Win socket error %d"
#define ERR_SEND "Failed remote read: %s"
#define ERR_SELECT "Failed remote read: select failed: %s"
#define ERR_READ_TIMEOUT "Failed remote read: timeout while waiting for data from %s:%u."
#define ERR_RECEIVE "Failed remote read from server %s:%u. %s"
#define ERR_RESPONSE_TOO_LARGE "Failed remote read from server %s:%u. Response too large. Probably server is down."
#define ERR_CONT_PROTOCOL                                                                                       \
    "Bus server protocol error: In ClientSocket::Respond(), After sending TO_BE_CONT, expected \"NsContinue\" " \
    "from peer, bur received \"%s\""
// The receive failure for a peer that closed the connection: no system error
// is pending then, so the text says what happened.
#define TXT_CONNECTION_CLOSED "Connection closed by peer."
#define ERR_NO_DESCRIPTION "*** Error dexcription can't be extracted from response: %s"
#define ERR_SPLIT_BRACE "Response::TclSplit(): Can't parse '%s' : '{' without a preceder white space at char %zu."
#define ERR_SPLIT_STRAY_CLOSE "Response::TclSplit(): Can't parse '%s' : '}' without a matching '{' at char %zu."
#define ERR_SPLIT_UNBALANCED "Response::TclSplit(): Can't parse '%s' : Unbalanced starts (%zu) and ends (%zu) ."

// ---- remote ROM interface
#define ERR_UNKNOWN_OP "Internal error: RemoteRomInterface::GenBaseRequest() : Unknown op type: %d"
#define ERR_SINGLE_TARGET "Fatal Error - Tried to run a single target command %s whith more than 1 active devices (%zu)"
#define ERR_NO_CONVERTOR "Address convertor not initiated while performing command '%s' to server %s ."
#define ERR_MULTI_MAX                                                                                         \
    "Multi max violation. Server capability: %u devices. Trying to access %zu devices while performing " \
    "command '%s' to server %s ."
#define ERR_SERVER_FORMAT "Given server must be in a TYPE:IP:PORT format (Got %s)."
#define ERR_SERVER_TYPE "Internal Error: Trying to burn using RemoteI2cInterface  when Server = %s."
#define ERR_PORT_FORMAT "Bad port format (%s)."
#define ERR_NO_VERSION "Server %s: Cant get interface version. Got: %s"
#define ERR_OLD_VERSION \
    "%s interface version is %g. The required version is %g or above. Please update KORVA on the remote machine."
#define ERR_BAD_TCP_PORT "Bad format of TCP port (%s) in device record"
#define ERR_BAD_SYS_GUID "Bad format of sys guid (%s) in device record"
#define ERR_BAD_NODE_GUID "Bad format of nore guid (%s) in device record"
#define ERR_BAD_PORT_GUID "Bad format of port guid (%s) in device record"
#define ERR_BAD_PORT_NUM "Bad format of port number (%s) in device record"
// A record with fewer elements than the six read: its last element cannot be
// taken, so it is reported as that element's bad format with an empty text.
#define ERR_PORTS_INCONSISTENT "Inconsistent ports num report for device %s Current = %u. Received record: \"%s\" ."
#define ERR_RESPONSE_COUNT "Error accessing to %s: Tried to access %zu devices, got response for %zu devices. Response: %s"
#define ERR_EXTRACT "Fatal Error: Failed extracting data out of response: \"%s\""
#define ERR_VERIFY "Error verifying data on address %x. Wrote %x, read %x ."
#define ERR_ERASE_ALIGN \
    "RemoteFlashInterface::Erase() : Trying to erase address %x, not aligned to flash sector size (%u)"
#define ERR_SECTOR_SIZE_COUNT \
    "Tried to GetSectorSize() for %zu devices. GetSectorSize() is currently supported for 1 device only."
#define ERR_ATTR_NOT_NUMERIC "Internal Error: Expected numeric value in Attribute response: %s. Full response: %s"
#define ERR_ATTR_FORMAT "Internal Error: Bad format of Attribute response: %s. Full response: %s"
#define ERR_NO_SECTOR_SIZE "GetSectorSize - Not implemented for interface %s."
#define ERR_NO_MORE_DEVICES "No more accessible devices"
#define ERR_NO_SUCH_DEVICE "DeviceError(): 0x%016llx: No such device. (error: %s)."
#define ERR_UNKNOWN_GUIDS "Internal Error: RomInterface::SetActiveDevices() : Tried to set unknown guids: %s"
#define ERR_GUIDS_PORTS "RomInterface::GetField(GUIDS) with port guids size of %zu (must be 1 or 2)."
#define ERR_PORT_GUID_COUNT "Internal Error: Device %llx declares %u ports, but %zu port guids are detected for it."
#define ERR_FIELD_NO_DEVICE "RomInterface::GetField() : Tried to get field %d for non existing device 0x%016llx."
#define ERR_FIELD_UNKNOWN "RomInterface::GetField() : Unknown field type: %d"
#define TXT_NOT_ACCESSIBLE "Device not accessible by server"
#define TXT_ACCESS_CHECK_FAILED "Failed checking access through server"
#define BURN_FAILED_LINE "\r-E- BURN FAILED:%s:%s\n"
#define BURN_FAILED_ALL "ALL"
#define BURN_FAILED_GUID "0x%016llx"

// ---- image
#define ERR_NO_MAPPING "Addr2OffsetDev: No mapping for the given addr (%x)."
#define ERR_NO_LOCATION "Can't convert dev/offset to address: No mapping for the given EE loaction  (%x:%x)."
#define ERR_BIN_TYPE "FW file type 'bin' not yet supported"
#define ERR_FILE_TYPE "Bad FW file type (%s). Supported types: img, bin"
#define ERR_OPEN_WRITE "FwImage::Open() : Open for write not yet implemented"
#define ERR_CANT_OPEN "Can't open file \"%s\" : %s"
#define ERR_EXISTING_SECTION "Internal Error:FwImage::SetSection() : Tried to set an existing section at addr %x"
#define ERR_END_FORMAT "%s:%d: Wrong END section format - Sector name expected."
#define ERR_END_NAME "%s:%d: END Section name (%s) differs from start section name (%s)."
#define ERR_DATA_MULTIPLE "%s:%d: Section data line must have multiple of 4 bytes."
#define ERR_DATA_BYTE "%s:%d: Data byte (%s) contains invalid characters"
#define ERR_DIRECTIVE_WORDS "%s:%d: '%s' directive must contain %dwords."
#define ERR_REPLACE_TYPE "%s:%d: Unknown replace field type '%s' ."
#define WARN_REPLACE_IGNORED "-W- *** REPLACES OF TYPE %s ARE IGNORED FOR DEVICE TYPE %d ***\n"
#define ERR_IMAGE_INDEX "%s:%d: '%s' directive - image index (%s) can be iether 0 or 1"
#define ERR_SIGNATURE_SET "%s:%d: Tried to set signature %d which is already set"
#define ERR_PARSE_OFFSET "%s:%d: Error parsing offset (%s)."
#define ERR_PARSE_DEVICE "%s:%d: Error parsing dev addr (%s)."
#define ERR_DEVICE_WIDTH "%s:%d: Device addr must be 8 bits (%s)."
#define ERR_DEVMAP_LATE "%s:%d: 'DEVMAP' directive must precede the sections and the directives that place addresses."
#define ERR_SECTION_PAST_DEVICE "%s:%d: Section %s (0x%zx bytes at address 0x%x) runs past the end of its device."
#define ERR_FIELD_INDEX "FwImage::CheckInit Internal error: Trying to access field %s with index %d"
#define ERR_FIELD_UNSET "FwImage: Tried to access uninitiated field %s[%d] . Check file %s"
#define ERR_NO_FIRST_SECTOR "Can't find a sector addres that matches first image address (0x%x. Check file \"%s\" ."
#define ERR_FIELD_CROSSES "Replace field (from:%x, type:%x) crosses image section (addr:%x , size:%u)."
#define ERR_CRC_CROSSES "Replace CRC (from:%x, size:%x) crosses image section (addr:%x , size:%u)."
// A pointer sector directive that names an address no section of the file starts at.
#define ERR_NO_PS_SECTION "FwImage: No section starts at the pointer sector address %x . Check file %s"
#define STATUS_HEAD " FwImage Status (loaded from %s):\n"
#define STATUS_RULE "===========================================\n\n"
#define STATUS_SECTIONS "Sections:\n"
#define STATUS_SECTION_HEAD " %-30s %-8s %11s %8s\n\n"
#define STATUS_SECTION " %-30s %08x %02x:%08x %8x\n"
#define STATUS_DEVMAP "DevMap:\n"
#define STATUS_DEVMAP_HEAD "   Dev   Size\n\n"
#define STATUS_DEVMAP_ENTRY "%d %02x  %08x\n"

// ---- burn algorithms
#define MSG_GENERIC_BURNING "-I- Generic Burning:\n"
#define PROGRESS_PERCENT "\r%c %s - %%%2u"
#define PROGRESS_DONE "\r%c %s -  OK \n"
#define PROGRESS_SPINNER "-\\|/-\\|/"
#define LABEL_BURNING "Burning "
#define ERR_BAD_DEVICE_TYPE "Bad device type."
#define TXT_NOT_FAILSAFE "Image on device is not failsafe. Can't perform failsafe burn"
#define MSG_INVARIANT_CHANGED "-I- Changes in invariant sector detected for %zu devices.\n"
#define MSG_INVARIANT_UPDATING "-I- Updating invariant sector (non failsafe) ... "
#define MSG_INVARIANT_DONE " Done.\n"
#define TXT_INVARIANT_DIFFERS \
    "Invariant sector on device differs from invariant sector in the given image. Can't perform failsafe burn"
#define MSG_TOTAL_DEVICES "-I- Total devices:      %zu\n"
#define MSG_BOTH_VALID "-I- Both images valid:  %zu\n"
#define MSG_NONE_VALID "-I- No image valid:     %zu\n"
#define MSG_FIRST_VALID "-I- First  image valid: %zu\n"
#define MSG_SECOND_VALID "-I- Second image valid: %zu\n"
#define TXT_BOTH_INVALID "Both images are invalid. Can't perform failsafe burn"
#define MSG_MOVING_IMAGE \
    "-I- Device: 0x%016llx: New image too big to fit as first image. Moving image position on the device\n"
#define MSG_COPYING_IMAGE "-I- Copying device image from address %x to %x.\n"
#define MSG_BURNING_DEVICES "-I- Burning new FW to %zu device(s).\n"
#define LABEL_INVALIDATE_SIGNATURE "Invalidating %s image signature               "
#define LABEL_BURN_IMAGE "Burning      %s image                         "
#define LABEL_BURN_PS "Burning      %s pointer sector                "
#define LABEL_VALIDATE "Validating   %s image                         "
#define LABEL_INVALIDATE_OTHER "Invalidating %s image                         "
#define COPY_FIRST "first "
#define COPY_SECOND "second"
#define NAME_POINTER_SECTION "Pointer section"
#define NAME_MOVED_IMAGE "Image"
#define TXT_SWITCH_BOTH_INVALID "Both images are invalid - Can't perform failsafe burn."
#define ERR_ALL_CANT_FAILSAFE "All devices can't be failsafe burnt"
#define MSG_SW_TOTAL "-I- Total devices:   %zu\n"
#define MSG_SW_BOTH "-I- Both valid:      %zu\n"
#define MSG_SW_FIRST "-I- Frst only valid: %zu\n"
#define MSG_SW_SECOND "-I- Scnd only valid: %zu\n"
#define LABEL_SW_BURN "Burning    %s image with invalidated signature"
#define LABEL_SW_VALIDATE "Validating %s image                           "

// ---- front end
#define NETBURN_VERSION "1.0.0"
#define KORVA_VERSION "KORVA_BLD_VER"
#define BUILD_TEXT "D"
#define REVISION_TEXT "$Revision: 2879 $"
#define MSG_VERSION "netburn %s, KORVA %s, BUILD %s\n"
#define MSG_VERSION_CVS "netburn %s, KORVA %s, BUILD %s, CVS %s\n"
#define ERR_IMAGE_TWICE \
    "FW image file may be specified onyl once.\nNew FW image file: \"%s\", Old FW image file: \"%s\"\n"
#define ERR_GUID_PARSE "Error parsing guid #%zu in the given list."
#define MSG_BAD_M "Bad argument to -m flag\n"
#define MSG_ILLEGAL_M "Illegal value to -m flag: %d\n"
#define MSG_VERBOSITY "-W- Setting verbosity to %s ignored (not yet implemented)\n"
#define MSG_MISSED_PARAMETER "Missed parameter after \"%s\" switch\n"
#define MSG_UNEXPECTED_PARAMETER "Unexpected parameter \"%s\" is specified.\n"
#define MSG_INVALID_SWITCH "Invalid switch \"%s\" is specified.\n"
#define MSG_NO_SERVER "-E- -s <server> flag must be specified\n"
#define MSG_NO_TARGETS "-E- No target devices given (-g <guids> flag).\n"
#define ERR_LOCAL_DEVICE "GetRomInterface() for local dev - NOT YET IMPLEMENTED"
#define ERR_NO_ROM_INTERFACE "Device VT%d Rom Interface not supported yet"
#define MSG_BURN_SUCCEEDED "-I- BURN SUCCEEDED\n"
// The image file a run without -f reads, as the help text names it.
#define DEFAULT_IMAGE "IMAGE.IMG"
#define HELP_TEXT                                                                  \
    "FirmWare Burning Tool\n"                                                      \
    "   Required arguments:\n"                                                     \
    "      -f - The image file you wish to install FW (default IMAGE.IMG).\n"      \
    "      -s - Server to burn through. format: Type:<ip|hostname>:port\n"         \
    "           Example: -s IB:192.168.1.12:26519\n"                               \
    "      -g - Guids of the devices to burn, separated by commas.\n"              \
    "\n"                                                                           \
    "   Options:\n"                                                                \
    "      -h - Help.\n"                                                           \
    "      -v - Version.\n"                                                        \
    "      -V - Verbose mode (DEBUG / WARNING / INFORM).\n"                        \
    "      -m - Chunk alignment (log2) Default - 5 (32 bytes).\n"                  \
    "      -n - Allow no fail-safe burning.\n"                                     \
    "\n"                                                                           \
    " version: " NETBURN_VERSION "\n\n"
