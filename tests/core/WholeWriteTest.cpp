#include "core/WholeWrite.h"

#include <gtest/gtest.h>

#include <QIODevice>

#include <algorithm>

namespace quorvel {
namespace {

// A device that takes at most `room` bytes in all, a few at a time, and
// then takes nothing more, without a word: as a sink that is not a file may.
class CrampedDevice final : public QIODevice {
public:
    explicit CrampedDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }
    QByteArray taken;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        const qint64 n = std::min<qint64>({size, 3, m_room - taken.size()});
        taken.append(data, n);
        return n;
    }

private:
    qint64 m_room;
};

TEST(WholeWrite, ShortCountsAreWrittenOnUntilAllWentOrTheDeviceTakesNoMore)
{
    CrampedDevice roomy(100);
    EXPECT_EQ(writeWhole(roomy, QByteArray("0123456789")), QString());
    EXPECT_EQ(roomy.taken, "0123456789");

    CrampedDevice cramped(7);
    EXPECT_EQ(writeWhole(cramped, QByteArray("0123456789")).toStdString(), "only 7 of 10 bytes could be written");
    EXPECT_EQ(cramped.taken, "0123456");
}

} // namespace
} // namespace quorvel
