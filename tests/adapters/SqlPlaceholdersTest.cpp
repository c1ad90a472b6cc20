#include "adapters/SqlPlaceholders.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Each placeholder becomes "<n>", so the table shows which "?" counted and
// in what order.
TEST(SqlPlaceholders, OnlyThoseOutsideQuotedTextAreReplacedInOrder)
{
    struct Case {
        QString sql;
        QString replaced;
    };
    const Case cases[] = {
        {"", ""},
        {"SELECT 1", "SELECT 1"},
        {"a = ? AND b = ?", "a = <0> AND b = <1>"},
        {"a = '?' AND b = ?", "a = '?' AND b = <0>"},
        {"a = \"?\" AND `c?` = ?", "a = \"?\" AND `c?` = <0>"},
        {"a = 'it''s ?' AND b = ?", "a = 'it''s ?' AND b = <0>"},
        {"a = 'x\\' ?' AND b = ?", "a = 'x\\' ?' AND b = <0>"}, // a backslash escapes the quote
        {"a = \"it's\" AND b = ?", "a = \"it's\" AND b = <0>"}, // another quote inside does not end it
        {"a = 'open ?", "a = 'open ?"},                         // unterminated quote
        {"a = 'x\\", "a = 'x\\"},                               // backslash at the very end
        {"??", "<0><1>"},
    };
    for (const Case& c : cases) {
        const QString out = replacePlaceholders(c.sql,
                                                [](qsizetype index) { return QStringLiteral("<%1>").arg(index); });
        EXPECT_EQ(out, c.replaced) << qPrintable(c.sql);
    }
}

} // namespace
} // namespace quorvel
