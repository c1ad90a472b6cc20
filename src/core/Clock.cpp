/*
 * Implements the machine's clock: local time from Qt, monotonic milliseconds from
 * std::chrono::steady_clock, a blocking sleep, and Qt's daylight-saving test for a local time.
 */
#include "core/Clock.h"

#include <QThread>
#include <chrono>

namespace quorvel {

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

int64_t SystemClock::tickCountMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SystemClock::sleepMs(int64_t ms)
{
    // A zero or negative duration returns at once, without sleeping.
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

bool SystemClock::isDaylightSaving(const QDateTime& localTime) const
{
    return localTime.isDaylightTime();
}

} // namespace quorvel
