// Every wait of the suite goes through here, so that in-process tests can run
// on a virtual clock. Built programs always sleep for real.
#pragma once

#include <atomic>
#include <cstdint>

class Clock {
public:
    virtual ~Clock() = default;
    virtual void sleep_us(uint64_t us) = 0;
    virtual uint64_t now_us() = 0;
};

// Advances its own time instead of sleeping; threads of one process (the
// fabric simulator works on many devices at once) may share it.
class VirtualClock : public Clock {
public:
    void sleep_us(uint64_t us) override { now_ += us; }
    uint64_t now_us() override { return now_; }

private:
    std::atomic<uint64_t> now_{0};
};

// Installs a clock for this process; nullptr restores the real one.
void set_clock(Clock* clock);

void sleep_us(uint64_t us);
void sleep_ms(uint64_t ms);
uint64_t now_us();
