// A flash chip that lives in another emulator: a QEMU process whose machine
// maps a flash model at a guest physical address and that listens for its
// qtest protocol on a Unix socket. Each bus cycle of the flash gateway becomes
// qtest commands there, so the simulated adapter drives that model instead of
// ours. Write cycles are sent without waiting for their answers, which are
// collected with the next read: a read is the only place where the order of
// cycles can show, and it then costs one round trip for all of them.
#pragma once

#include <cstdint>
#include <string>

#include "common/last_error.h"
#include "sim/platform/local_socket.h"

namespace sim {

class QtestPeer : public LastError {
public:
    QtestPeer() = default;
    ~QtestPeer();
    QtestPeer(const QtestPeer&) = delete;
    QtestPeer& operator=(const QtestPeer&) = delete;

    bool connect(const std::string& socket_path);
    // One byte write cycle at a guest address.
    bool write_byte(uint64_t address, uint8_t data);
    // The four bytes from a guest address, lowest address in bits 31-24. Four
    // byte reads rather than one word read: a byte-wide model in query mode
    // answers one byte per access, whatever the access's size.
    bool read_word(uint64_t address, uint32_t& word);

private:
    // Sends what is queued and reads the answers of the writes and of `reads` reads.
    bool exchange(int reads, uint8_t* read_bytes);
    bool read_line(std::string& line);
    // Queues one command.
    void queue(const char* command, uint64_t address, int data = -1);
    // Fails with the text and drops the connection: its answers are out of step now.
    bool broken(const std::string& why);

    LocalSocket socket_;
    std::string path_;
    std::string queued_;  // commands not sent yet
    int unanswered_writes_ = 0;
    std::string received_;  // answer bytes not consumed yet
};

}  // namespace sim
