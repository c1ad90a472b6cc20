#pragma once
// A clock that stands still until told to move; sleeping only advances it.

#include "core/Clock.h"

#include <vector>

namespace quorvel::testing {

class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 12), QTime(10, 30, 0))) : m_now(start) {}

    QDateTime now() const override
    {
        const QDateTime reading = m_now;
        m_now = m_now.addMSecs(stepMsPerReading);
        return reading;
    }
    int64_t tickCountMs() const override { return m_ticks; }
    void sleepMs(int64_t ms) override
    {
        sleeps.push_back(ms);
        advanceMs(ms);
    }
    bool isDaylightSaving(const QDateTime&) const override { return daylightSaving; }

    void advanceMs(int64_t ms)
    {
        m_ticks += ms;
        m_now = m_now.addMSecs(ms);
    }
    void setNow(const QDateTime& t) { m_now = t; }

    std::vector<int64_t> sleeps;
    bool daylightSaving = false;
    // How far each reading of now() moves the clock on: shows what reads
    // the clock more than once where once is meant.
    int64_t stepMsPerReading = 0;

private:
    mutable QDateTime m_now;
    int64_t m_ticks = 1000000;
};

} // namespace quorvel::testing
