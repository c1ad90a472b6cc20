/*
 * Times intervals in milliseconds from the clock's tick count, cut to 32 bits, so the subtraction
 * wraps correctly.
 */
#include "core/StopWatch.h"

#include "core/Clock.h"

namespace quorvel {

uint32_t StopWatch::ticks() const
{
    return static_cast<uint32_t>(static_cast<uint64_t>(m_clock.tickCountMs()));
}

void StopWatch::StartTimer()
{
    m_start = ticks();
}

uint32_t StopWatch::EndTimer() const
{
    return ticks() - m_start;
}

} // namespace quorvel
