#pragma once
// Elapsed milliseconds on a 32-bit tick count: the difference is taken
// modulo 2^32, so it stays right across the count's wrap (about 49.7 days).

#include <cstdint>

namespace quorvel {

class Clock;

class StopWatch {
public:
    explicit StopWatch(const Clock& clock) : m_clock(clock) {}

    void StartTimer();
    uint32_t EndTimer() const;

private:
    uint32_t ticks() const;

    const Clock& m_clock;
    uint32_t m_start = 0;
};

} // namespace quorvel
