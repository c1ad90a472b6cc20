/*
 * Checks cStringBuilder, a growable text buffer whose capacity moves in whole chunks of ChunkSize
 * characters, and StopWatch, which reads elapsed time from an injected FakeClock. After each
 * Append, Insert, Remove, setTheString, Clear or HeapMinimize, the tests read Length, Capacity and
 * ToString to follow how the buffer is resized. Find is probed with start positions inside the
 * text and past its end.
 */
#include "core/StopWatch.h"
#include "core/StringBuilder.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(cStringBuilder, GrowsInWholeChunks)
{
    cStringBuilder b;
    EXPECT_EQ(b.Length(), 0);
    EXPECT_EQ(b.Capacity(), 0);
    EXPECT_EQ(b.ChunkSize(), 8192);

    b.Append(QStringLiteral("x"));
    EXPECT_EQ(b.Length(), 1);
    EXPECT_EQ(b.Capacity(), 8192);

    cStringBuilder big;
    big.Append(QString(8193, QLatin1Char('a')));
    // 8193 characters are one more than a single chunk holds, so two chunks are reserved.
    EXPECT_EQ(big.Capacity(), 2 * 8192);

    big.Clear();
    EXPECT_EQ(big.Capacity(), 0);
    big.HeapMinimize();
    EXPECT_EQ(big.Capacity(), 0);

    cStringBuilder small;
    small.setChunkSize(4);
    small.setChunkSize(0); // ignored
    small.AppendNL(QStringLiteral("abc"));
    EXPECT_EQ(small.ToString(), QStringLiteral("abc\r\n"));
    // With the chunk size at 4, "abc" plus CR LF is 5 characters, which needs two chunks: 8.
    EXPECT_EQ(small.Capacity(), 8);
    small.setTheString(QString(17, QLatin1Char('z')));
    // 17 characters round up to five chunks of 4: 20.
    EXPECT_EQ(small.Capacity(), 20);
    ASSERT_TRUE(small.Remove(0, 15));
    small.HeapMinimize();
    EXPECT_EQ(small.Capacity(), 4); // at most one chunk free
    EXPECT_EQ(small.ToString(), QStringLiteral("zz"));
    small.setTheString(QString());
    EXPECT_EQ(small.Length(), 0);
    EXPECT_EQ(small.Capacity(), 0);
}

TEST(cStringBuilder, InsertAndRemove)
{
    cStringBuilder b;
    b.Append(QStringLiteral("abcd"));
    ASSERT_TRUE(b.Insert(0, QStringLiteral(">")));
    ASSERT_TRUE(b.Insert(b.Length(), QStringLiteral("<")));
    // Insert positions are 0-based, so in ">abcd<" index 3 falls between b and c.
    ASSERT_TRUE(b.InsertByVal(3, QStringLiteral("-")));
    EXPECT_EQ(b.ToString(), QStringLiteral(">ab-cd<"));
    EXPECT_FALSE(b.Insert(8, QStringLiteral("x")));
    EXPECT_FALSE(b.Insert(-1, QStringLiteral("x")));

    cStringBuilder r;
    r.Append(QStringLiteral("wxyz"));
    ASSERT_TRUE(r.Remove(0, 2));
    EXPECT_EQ(r.ToString(), QStringLiteral("yz"));
    // On "yz", start 1 plus count 2 runs one past the end, so Remove fails and leaves the text
    // unchanged.
    const Status bad = r.Remove(1, 2);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.errorText(), QStringLiteral("Subscript out of range"));
    EXPECT_FALSE(r.Remove(3, 0));
    EXPECT_EQ(r.ToString(), QStringLiteral("yz"));
}

TEST(cStringBuilder, FindSearchesOnlyTheBuiltText)
{
    cStringBuilder b;
    b.Append(QStringLiteral("abcab"));
    // Find returns 1-based positions, and 0 when there is no match. A start of 0 behaves like 1,
    // and the default comparison is case-sensitive.
    EXPECT_EQ(b.Find(QStringLiteral("b")), 2);
    EXPECT_EQ(b.Find(QStringLiteral("b"), 3), 5);
    EXPECT_EQ(b.Find(QStringLiteral("ab"), 0), 1);
    EXPECT_EQ(b.Find(QStringLiteral("AB"), 2, Qt::CaseInsensitive), 4);
    EXPECT_EQ(b.Find(QStringLiteral("AB")), 0);
    // Free capacity behind the text is not searched: a match may not run into it.
    EXPECT_EQ(b.Find(QStringLiteral("b ")), 0);
    EXPECT_EQ(b.Find(QStringLiteral(" ")), 0);
    EXPECT_EQ(b.Find(QStringLiteral("b"), 6), 0);
}

TEST(StopWatch, CountsAcrossTheTickWrap)
{
    testing::FakeClock clock;
    StopWatch watch(clock);
    watch.StartTimer();
    EXPECT_EQ(watch.EndTimer(), 0u);
    clock.advanceMs(250);
    EXPECT_EQ(watch.EndTimer(), 250u);

    // Move the tick count just below 2^32, then past it.
    clock.advanceMs((int64_t{1} << 32) - clock.tickCountMs() % (int64_t{1} << 32) - 10);
    watch.StartTimer();
    clock.advanceMs(30);
    EXPECT_EQ(watch.EndTimer(), 30u);
}

} // namespace
} // namespace quorvel
