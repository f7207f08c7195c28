// The qtest protocol as QEMU speaks it on its socket: one command a line
// ("writeb ADDR VALUE", "readb ADDR"), one answer a line in the same order
// ("OK", "OK 0xVALUE", or "FAIL reason"); lines starting "IRQ" are events,
// not answers.
#include "sim/qtest_peer.h"

#include <cinttypes>
#include <cstdlib>

#include "sim/sim_messages.h"

namespace sim {

namespace {

// An answer that does not come within this time means a QEMU that hangs or
// stopped; a machine still starting on a busy host may take a while.
constexpr int ANSWER_TIMEOUT_MS = 60000;
// Writes whose answers may wait unread: QEMU stops reading commands once the
// socket holds that many answers nobody reads.
constexpr int MAX_UNANSWERED_WRITES = 512;

}  // namespace

QtestPeer::~QtestPeer() {
    // Whatever was queued still reaches the model before the connection goes.
    if (socket_.is_open() && (!queued_.empty() || unanswered_writes_ > 0)) exchange(0, nullptr);
}

bool QtestPeer::connect(const std::string& socket_path) {
    path_ = socket_path;
    std::string why;
    if (!socket_.connect(socket_path, ANSWER_TIMEOUT_MS, why))
        return fail(sim_msg::ERR_QTEST_CONNECT, socket_path.c_str(), why.c_str());
    queued_.clear();
    received_.clear();
    unanswered_writes_ = 0;
    return true;
}

void QtestPeer::queue(const char* command, uint64_t address, int data) {
    if (data < 0) queued_ += format_text("%s 0x%" PRIx64 "\n", command, address);
    else queued_ += format_text("%s 0x%" PRIx64 " 0x%x\n", command, address, data);
}

bool QtestPeer::write_byte(uint64_t address, uint8_t data) {
    if (!socket_.is_open()) return fail(sim_msg::ERR_QTEST_NOT_CONNECTED);
    queue("writeb", address, data);
    ++unanswered_writes_;
    return unanswered_writes_ < MAX_UNANSWERED_WRITES || exchange(0, nullptr);
}

bool QtestPeer::read_word(uint64_t address, uint32_t& word) {
    if (!socket_.is_open()) return fail(sim_msg::ERR_QTEST_NOT_CONNECTED);
    for (uint64_t i = 0; i < 4; ++i) queue("readb", address + i);
    uint8_t bytes[4];
    if (!exchange(4, bytes)) return false;
    word = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    return true;
}

bool QtestPeer::exchange(int reads, uint8_t* read_bytes) {
    std::string why;
    if (!socket_.send_all(queued_.data(), queued_.size(), why)) return broken(why);
    queued_.clear();
    std::string line;
    for (; unanswered_writes_ > 0; --unanswered_writes_) {
        if (!read_line(line)) return false;
        if (line != "OK") return broken(format_text(sim_msg::WHY_QTEST_WRITE, line.c_str()));
    }
    for (int i = 0; i < reads; ++i) {
        if (!read_line(line)) return false;
        char* end = nullptr;
        const unsigned long long value = line.rfind("OK 0x", 0) == 0 ? strtoull(line.c_str() + 3, &end, 16) : 0;
        if (!end || *end != '\0' || value > 0xFF) return broken(format_text(sim_msg::WHY_QTEST_READ, line.c_str()));
        read_bytes[i] = uint8_t(value);
    }
    return true;
}

bool QtestPeer::read_line(std::string& line) {
    for (;;) {
        const size_t newline = received_.find('\n');
        if (newline == std::string::npos) {
            std::string why;
            if (!socket_.receive(received_, why)) return broken(why);
            continue;
        }
        line = received_.substr(0, newline);
        received_.erase(0, newline + 1);
        if (line.rfind("IRQ", 0) != 0) return true;
    }
}

bool QtestPeer::broken(const std::string& why) {
    socket_.close();
    queued_.clear();
    received_.clear();
    unanswered_writes_ = 0;
    return fail(sim_msg::ERR_QTEST_MODEL, path_.c_str(), why.c_str());
}

}  // namespace sim
