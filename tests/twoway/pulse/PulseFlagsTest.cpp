#include "twoway/pulse/PulseFlags.h"

#include "support/TestPulseDatabase.h"
#include "twoway/pulse/PulseProduct.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace quorvel::testing {
namespace {

// The Pulse database, each statement's text and values kept on the way.
class KeptStatements final : public Database {
public:
    explicit KeptStatements(Database& db) : m_db(db) {}
    std::vector<std::pair<QString, QVariantList>> statements;

    Status open(const QString& connectionString) override { return m_db.open(connectionString); }
    bool isOpen() const override { return m_db.isOpen(); }
    void close() override { m_db.close(); }
    Status query(const QString& sql, const QVariantList& params, SqlRows& rows) override
    {
        statements.emplace_back(sql, params);
        return m_db.query(sql, params, rows);
    }
    Status execute(const QString& sql, const QVariantList& params, int* rowsAffected) override
    {
        statements.emplace_back(sql, params);
        return m_db.execute(sql, params, rowsAffected);
    }
    Status beginTransaction() override { return m_db.beginTransaction(); }
    Status commit() override { return m_db.commit(); }
    Status rollback() override { return m_db.rollback(); }

private:
    Database& m_db;
};

// Many flags cleared together compare each row as read with the same row
// read again, column by column, however the reading that gave the rows
// orders its columns and whatever else it holds: a row Pulse changed in a
// compared column keeps its flag, one changed only elsewhere loses it. Only
// the changed rows are looked at again one at a time.
TEST(PulseFlags, ManyRowsAreComparedColumnByColumnWhateverTheirReadingHolds)
{
    TestPulseDatabase pulse;
    ASSERT_TRUE(pulse.ready());
    for (int id = 1; id <= 5; ++id)
        ASSERT_TRUE(pulse.exec(QStringLiteral("INSERT INTO Items (ItemID, ItemCode, ItemShortDesc, ItemRRP, ItemCost,"
                                              " ItemManCode, ItemXref10, ItemPack, ItemVat, PriceListID, WebUpdate)"
                                              " VALUES (?, ?, 'Pen', 2.5, 1.25, 'M', 'X', 10, 1, 7, -1)"),
                               {id, QStringLiteral("P%1").arg(id)}));
    // Read with the key in the middle, the columns in another order than
    // the clearing reads them, and one more.
    const SqlRows items = pulse.rows(QStringLiteral("SELECT ItemVat, PriceListID, ItemPack, ItemXref10, ItemID,"
                                                    " ItemManCode, ItemCost, ItemRRP, ItemShortDesc, ItemCode"
                                                    " FROM Items ORDER BY ItemID"));
    ASSERT_EQ(items.size(), 5);
    // Meanwhile Pulse changes item 2's cost, item 3's pack and item 4's
    // price list (not a column the link compares).
    ASSERT_TRUE(pulse.exec(QStringLiteral("UPDATE Items SET ItemCost = 1.5 WHERE ItemID = 2")));
    ASSERT_TRUE(pulse.exec(QStringLiteral("UPDATE Items SET ItemPack = 12 WHERE ItemID = 3")));
    ASSERT_TRUE(pulse.exec(QStringLiteral("UPDATE Items SET PriceListID = 8 WHERE ItemID = 4")));

    const QStringList columns = QString::fromLatin1(kPulseItemColumns).split(QStringLiteral(", "));
    std::vector<PulseFlaggedRow> flagged;
    for (int row = 0; row < items.size(); ++row)
        flagged.push_back({QStringLiteral("Items"),
                           QStringLiteral("WebUpdate = 0"),
                           {},
                           QStringLiteral("ItemID"),
                           items.value(row, QStringLiteral("ItemID")),
                           columns,
                           items,
                           row});
    KeptStatements kept(pulse.db());
    PulseStatements statements(kept);
    ASSERT_TRUE(pulse.db().beginTransaction());
    const std::vector<PulseFlagClearing> outcomes = clearPulseFlags(statements, flagged);
    ASSERT_TRUE(pulse.db().commit());

    const std::vector<PulseFlagOutcome> expected{PulseFlagOutcome::Cleared, PulseFlagOutcome::Changed,
                                                 PulseFlagOutcome::Changed, PulseFlagOutcome::Cleared,
                                                 PulseFlagOutcome::Cleared};
    ASSERT_EQ(outcomes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(outcomes[i].outcome, expected[i]) << "item " << i + 1;
    const SqlRows flags = pulse.rows(QStringLiteral("SELECT ItemID, WebUpdate FROM Items ORDER BY ItemID"));
    ASSERT_EQ(flags.size(), 5);
    for (int row = 0; row < flags.size(); ++row)
        EXPECT_EQ(flags.value(row, QStringLiteral("WebUpdate")).toInt(),
                  expected[size_t(row)] == PulseFlagOutcome::Changed ? -1 : 0)
            << "item " << row + 1;
    std::set<int> alone;
    for (const auto& [sql, params] : kept.statements) {
        if (sql.contains(QStringLiteral("ItemID = ?")))
            alone.insert(params.value(0).toInt());
    }
    EXPECT_EQ(alone, (std::set<int>{2, 3}));
}

} // namespace
} // namespace quorvel::testing
