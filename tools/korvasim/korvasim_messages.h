// The texts korvasim prints and answers, in one place.
#pragma once

#define KORVASIM_USAGE                                                                                          \
    "Usage: korvasim [options] DEVICE...\n"                                                                    \
    "Serves the simulated devices of $VTCR_SIM_DIR to the remote burner over TCP, one client at a\n"          \
    "time, until SIGTERM. The adapters' flash is reached as the flash burner reaches it, the\n"                \
    "switches' EEPROMs as the switch burner does. A client holds each device it reaches (with\n"               \
    "its flash semaphore) until it disconnects.\n"                                                           \
    "\n"                                                                                                      \
    "  DEVICE    NAME[,node=GUID][,port=GUID[,port=GUID]][,sys=GUID][,bsn=TEXT][,vsd=TEXT]\n"                \
    "            a GUID not given is read from the firmware on the device; vsd= takes the\n"                \
    "            rest of the text, commas included\n"                                                       \
    "  --devices FILE          one DEVICE per line ('#' starts a comment line)\n"                             \
    "  --port N                TCP port to listen on; 0 (default) picks a free one\n"                         \
    "  --multi-max N           devices per request the server takes (default 64);\n"                         \
    "                          0 answers the question with an error\n"                                       \
    "  --ifc-version TEXT      interface version to report (default 2.2)\n"                                  \
    "  --split                 send answers in chunks with continuation\n"                                   \
    "  --fail-device NAME      answer every request for that device with an error\n"                         \
    "  --unreachable NAME:N    the device stops answering after N requests that name it\n"                  \
    "  --drop-after N          close the connection on the request after the Nth\n"                          \
    "\n"                                                                                                      \
    "Prints \"korvasim: listening on port N\" once it accepts connections.\n"                                \
    "Exit status: 0 after SIGTERM, 1 on any error.\n"

#define MSG_LISTENING "korvasim: listening on port %u\n"
#define ERR_PREFIX "korvasim: %s\n"
#define ERR_MISSING_VALUE "option %s needs a value"
#define ERR_BAD_OPTION "unknown option %s"
#define ERR_BAD_NUMBER "bad number for %s: %s"
#define ERR_NO_DEVICES "no devices given"
#define ERR_BAD_DEVICE "bad device description \"%s\""
#define ERR_BAD_GUID "bad GUID in \"%s\""
#define ERR_DEVICES_FILE "can't read %s: %s"
#define ERR_DEVICE_KIND "device %s: device id %u is neither an adapter nor a switch this server serves"
#define ERR_DEVICE_OPEN "device %s: %s"
#define ERR_DEVICE_GUIDS "device %s: no GUIDs given and none readable from its firmware (%s)"
#define ERR_LISTEN "can't listen on port %u: %s"

// Answers.
#define ANS_UNKNOWN_REQUEST "ERROR 1 {Unknown request: %s}"
#define ANS_BAD_REQUEST "ERROR 2 {Malformed request: %s}"
#define ANS_MULTI_MAX "ERROR 3 {Request names %u devices, the server takes %u}"
#define ANS_NO_MULTI_MAX "ERROR 4 {Multi-device requests are not announced}"
#define TARGET_ERROR "{TARGET_ERROR %d {%s}}"
#define TXT_UNKNOWN_GUID "No device with this GUID"
#define TXT_WRONG_KIND "Request of another interface kind than the device's"
#define TXT_INJECTED "Injected failure"
#define TXT_UNREACHABLE "Device unreachable"
#define TXT_BAD_ADDRESS "No memory at device address 0x%x"
#define TXT_BAD_RANGE "No memory for 0x%llx bytes at offset 0x%x"
#define TXT_NOT_FOR_SWITCH "%s is not served for switches"
#define TXT_BAD_ATTRIBUTE "Unknown attribute %s"
#define TXT_NOT_SUPPORTED "BurnImage is not supported by this server"
