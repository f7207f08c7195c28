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
