/*
 * Forwards waits and time readings to the current clock, which is the real one until set_clock()
 * replaces it.
 */
#include "common/sleep.h"

#include <chrono>
#include <thread>

namespace {

class RealClock : public Clock {
public:
    void sleep_us(uint64_t us) override { std::this_thread::sleep_for(std::chrono::microseconds(us)); }
    uint64_t now_us() override {
        // A steady clock never runs backwards; its start is arbitrary, so only differences mean
        // anything.
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    }
};

RealClock real_clock;
Clock* current = &real_clock;

}  // namespace

// Only the pointer is kept, so the clock must outlive its use.
void set_clock(Clock* clock) { current = clock ? clock : &real_clock; }
void sleep_us(uint64_t us) { current->sleep_us(us); }
void sleep_ms(uint64_t ms) { current->sleep_us(ms * 1000); }
uint64_t now_us() { return current->now_us(); }
