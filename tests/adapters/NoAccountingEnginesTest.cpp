/*
 * Checks the table that maps accounting-engine versions to class ids, and an engine set that never
 * connects. Only "19" to "32" as written have an id; "18", "33", padded or decimal text, and ""
 * have none. An unknown version gives no engine and an error quoting it. A known version gives an
 * engine whose workspace refuses to connect and creates no object, while LastError holds text.
 */
#include "adapters/AccountingEngine.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(NoAccountingEngines, KnowsVersions19To32AndNeverConnects)
{
    EXPECT_EQ(accountingEngineClassId(QStringLiteral("19")), QStringLiteral("{9C08F1D2-7215-4A33-A445-24EBD1067F4E}"));
    EXPECT_EQ(accountingEngineClassId(QStringLiteral("32")), QStringLiteral("{2CCBA24E-16DD-4F45-9DA9-C32AD42DF091}"));
    for (const char* bad : {"18", "33", "", " 26", "26.0"})
        EXPECT_TRUE(accountingEngineClassId(QString::fromLatin1(bad)).isEmpty()) << bad;

    NoAccountingEngines engines;
    QString error;
    EXPECT_EQ(engines.createEngine(QStringLiteral("33"), error), nullptr);
    EXPECT_EQ(error, QStringLiteral("No accounting engine for version \"33\""));

    // A known version gives an engine and leaves the error text empty.
    auto engine = engines.createEngine(QStringLiteral("26"), error);
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(error.isEmpty());
    AccountingWorkspace& ws = engine->addWorkspace(QStringLiteral("Quorvel"));
    EXPECT_FALSE(ws.Connect(QStringLiteral("/data"), QStringLiteral("manager"), QStringLiteral("pw"),
                            QStringLiteral("Quorvel")));
    EXPECT_EQ(ws.CreateObject(QStringLiteral("SOPPost")), nullptr);
    EXPECT_FALSE(engine->LastError().Text.isEmpty());
    ws.Disconnect();
}

} // namespace
} // namespace quorvel
