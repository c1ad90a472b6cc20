#pragma once
// "Now", elapsed ticks and sleeping, behind one seam so tests control time.

#include <QDateTime>
#include <cstdint>

namespace quorvel {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;       // local time
    virtual int64_t tickCountMs() const = 0; // monotonic milliseconds
    virtual void sleepMs(int64_t ms) = 0;    // blocks the (only) thread
    // Whether daylight-saving time is in force at the given local time.
    virtual bool isDaylightSaving(const QDateTime& localTime) const = 0;
};

// The real clock of the machine.
class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    int64_t tickCountMs() const override;
    void sleepMs(int64_t ms) override;
    bool isDaylightSaving(const QDateTime& localTime) const override;
};

} // namespace quorvel
