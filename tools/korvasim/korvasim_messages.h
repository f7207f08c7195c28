// The texts korvasim prints and answers, in one place.
#pragma once

namespace korvasim_msg {

// The defaults, the 20 seconds and the 32 MiB stand here as plain text, so a change of the
// server's limits or default options has to be repeated by hand. The DEVICE syntax is that of
// parse_served_device: at most two port= parts, and vsd= last, since it swallows whatever follows
// it.
inline constexpr char KORVASIM_USAGE[] =
    "Usage: korvasim [options] DEVICE...\n"
    "Serves the simulated devices of $VTCR_SIM_DIR to the remote burner over TCP, one client at a\n"
    "time, until SIGTERM. The adapters' flash is reached as the flash burner reaches it, the\n"
    "switches' EEPROMs as the switch burner does. A client holds each device it reaches (with\n"
    "its flash semaphore) until it disconnects or is dropped. Clients that come meanwhile wait\n"
    "in a queue; one that finds it full, or waits 20 seconds, is answered that the server is\n"
    "busy. A client is dropped when a request of it takes longer than the timeout to arrive\n"
    "(counted from the previous answer) or it takes longer to read an answer, or when a\n"
    "request is longer than 32 MiB.\n"
    "Any client that reaches the server can read, write and erase the flash of every served\n"
    "adapter and the EEPROMs and I2C slaves of every served switch, without authentication:\n"
    "it listens on the loopback unless --listen names another address.\n"
    "\n"
    "  DEVICE    NAME[,node=GUID][,port=GUID[,port=GUID]][,sys=GUID][,bsn=TEXT][,vsd=TEXT]\n"
    "            a GUID not given is read from the firmware on the device; vsd= takes the\n"
    "            rest of the text, commas included\n"
    "  --devices FILE          one DEVICE per line ('#' starts a comment line)\n"
    "  --listen ADDRESS        IPv4 address or host name to listen on (default 127.0.0.1);\n"
    "                          0.0.0.0 opens the served devices to every host that reaches it\n"
    "  --port N                TCP port to listen on; 0 (default) picks a free one\n"
    "  --multi-max N           devices per request the server takes (default 64);\n"
    "                          0 answers the question with an error\n"
    "  --ifc-version TEXT      interface version to report (default 2.2)\n"
    "  --timeout SECONDS       for each whole request and for each answer (default 60)\n"
    "  --queue N               clients that may wait their turn (default 8)\n"
    "  --split                 send answers in chunks with continuation\n"
    "  --fail-device NAME      answer every request for that device with an error\n"
    "  --unreachable NAME:N    the device stops answering after N requests that name it\n"
    "  --drop-after N          close the connection on the request after the Nth\n"
    "\n"
    "  -h, --help              this text;  -V, --version  the version\n"
    "\n"
    "Prints a table of the devices it serves (name, device id and kind, node, system image\n"
    "and port GUIDs), then \"korvasim: listening on port N\" once it accepts connections,\n"
    "on standard output; errors go to standard error.\n"
    "Exit status: 0 after SIGTERM, 1 on any error.\n";

// FWSUITE_VERSION must be a macro that expands to a string literal: the compiler joins it with its
// neighbours, which a variable would not allow.
inline constexpr char VERSION[] = "korvasim (fwsuite) " FWSUITE_VERSION "\n";
// The star takes an int, the width of the name column, before the string itself. The other columns
// are spaced by hand to match SERVED_ROW: KIND covers 13 characters (5 for the id, a space, 7 for
// the kind) and a GUID 18 (0x and 16 digits), each followed by two spaces.
inline constexpr char SERVED_HEADER[] = "%-*s  KIND           NODE GUID           SYSTEM IMAGE GUID   PORT GUIDS\n";
// Needs the same name width as the header. The GUIDs must be passed as unsigned long long,
// whatever type uint64_t is on the platform. The last string holds the port GUIDs, each with a
// space before it, which together with the space in the format makes the two-space gap of the
// other columns.
inline constexpr char SERVED_ROW[] = "%-*s  %5u %-7s  0x%016llx  0x%016llx %s\n";
// The program test reads the port from this line with sscanf, so its wording is an interface to
// whoever starts the server with port 0.
inline constexpr char LISTENING[] = "korvasim: listening on port %u\n";
// Wraps an ERR_ text that is already formatted and adds the line end, which is why those texts
// carry neither the program name nor a newline.
inline constexpr char ERR_PREFIX[] = "korvasim: %s\n";
inline constexpr char ERR_MISSING_VALUE[] = "option %s needs a value";
inline constexpr char ERR_BAD_OPTION[] = "unknown option %s";
inline constexpr char ERR_BAD_NUMBER[] = "bad number for %s: %s";
inline constexpr char ERR_NO_DEVICES[] = "no devices given";
// Takes the whole description rather than the part that failed, so that the user finds it again in
// a devices file.
inline constexpr char ERR_BAD_DEVICE[] = "bad device description \"%s\"";
inline constexpr char ERR_BAD_GUID[] = "bad GUID in \"%s\"";
inline constexpr char ERR_DEVICES_FILE[] = "can't read %s: %s";
inline constexpr char ERR_DEVICE_KIND[] =
    "device %s: device id %u is neither an adapter nor a switch this server serves";
inline constexpr char ERR_DEVICE_OPEN[] = "device %s: %s";
// Takes four strings in this order: the device name, the list of what is missing, the reason the
// firmware gave none, and a description to complete, such as "sw0,node=GUID,sys=GUID".
inline constexpr char ERR_DEVICE_GUIDS[] =
    "device %s: no %s given and none readable from its firmware (%s); give them as %s";
// Unlike the ERR_ texts, this one has its own prefix and newline and must not go through
// ERR_PREFIX.
inline constexpr char WARN_REACHABLE[] =
    "korvasim: listening on %s: other hosts can read, write and erase the served devices\n";
inline constexpr char ERR_LISTEN_ADDRESS[] = "can't resolve the address to listen on, %s: %s";
inline constexpr char ERR_LISTEN[] = "can't listen on %s port %u: %s";

// The texts of the answers; the protocol gives them their form and the code
// beside each use its number.
inline constexpr char TXT_UNKNOWN_REQUEST[] = "Unknown request: %s";
inline constexpr char TXT_BAD_REQUEST[] = "Malformed request: %s";
// The number of devices the request names comes first, the limit second.
inline constexpr char TXT_MULTI_MAX[] = "Request names %u devices, the server takes %u";
inline constexpr char TXT_NO_MULTI_MAX[] = "Multi-device requests are not announced";
inline constexpr char TXT_BUSY[] = "Server busy with another client, try again later";
inline constexpr char TXT_TOO_LONG[] = "Request longer than %zu bytes";
inline constexpr char TXT_UNKNOWN_GUID[] = "No device with this GUID";
inline constexpr char TXT_WRONG_KIND[] = "Request of another interface kind than the device's";
inline constexpr char TXT_INJECTED[] = "Injected failure";
inline constexpr char TXT_UNREACHABLE[] = "Device unreachable";
inline constexpr char TXT_BAD_ADDRESS[] = "No memory at device address 0x%x";
// The byte count comes before the offset and is 64 bits wide, so it must be passed as unsigned
// long long; the offset is a 32-bit value.
inline constexpr char TXT_BAD_RANGE[] = "No memory for 0x%llx bytes at offset 0x%x";
inline constexpr char TXT_NOT_FOR_SWITCH[] = "%s is not served for switches";
inline constexpr char TXT_BAD_ATTRIBUTE[] = "Unknown attribute %s";
// A line break cannot survive because SessionLink sends answers as lines that the client joins
// again.
inline constexpr char TXT_VSD_NOT_CARRIED[] =
    "The VSD cannot travel in an answer: it has an unbalanced brace, a backslash before a brace or a line break";
inline constexpr char TXT_NOT_SUPPORTED[] = "BurnImage is not supported by this server";

}  // namespace korvasim_msg
