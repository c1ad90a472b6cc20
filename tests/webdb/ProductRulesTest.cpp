/*
 * Checks the pure product-import rules that turn fields of a ProductImportRecord into column
 * values, with one table of cases per rule family. Each rule has an insert form and an amend form.
 * The insert form always yields a value, falling back to a default. The amend form may keep the
 * input, or return an empty optional, which means the stored column is left unchanged. The last
 * test checks which records checkProductRecord refuses and the exact error text it gives.
 */
#include "webdb/ProductRules.h"

#include "core/AppState.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(ProductRules, IspcCodeByRoad)
{
    const struct {
        const char* given;
        const char* fiveCharacter; // after the driver's rule
        const char* insert;
        const char* amend;
    } cases[] = {
        {"12345", "12340", "12340", "12340"},
        {"12340", "12340", "12340", "12340"},
        {"1234", "1234", "1234", "1234"},
        {"123456", "123456", "123456", "123456"},
        {"0", "0", "99900", "0"},
        {"", "", "99900", "99900"},
        {"   ", "   ", "99900", "99900"},
        {"12 34", "12 30", "1230", "1230"},
        {"abcde", "abcd0", "99900", "99900"},
        {"1e5", "1e5", "99900", "99900"},
        {"-1234", "-1230", "99900", "99900"},
        {"12.5", "12.5", "99900", "99900"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        // The five-character rule only touches values of exactly five characters, setting the last
        // one to 0 (12345 becomes 12340, abcde becomes abcd0); shorter and longer values pass
        // through, and both later forms see this result.
        const QString five = ispcFiveCharacterRule(QString::fromLatin1(c.given));
        EXPECT_EQ(five, QString::fromLatin1(c.fiveCharacter));
        // Per the table, spaces are dropped and anything else that is not plain digits becomes
        // 99900; the two forms differ only on "0", which insert replaces and amend keeps.
        EXPECT_EQ(ispcForInsert(five), QString::fromLatin1(c.insert));
        EXPECT_EQ(ispcForAmend(five), QString::fromLatin1(c.amend));
    }
    EXPECT_FALSE(ispcIsSet(QStringLiteral("0")));
    EXPECT_TRUE(ispcIsSet(QStringLiteral("99900")));
}

TEST(ProductRules, ImageNamesByRoad)
{
    ProductImportRecord p;
    p.ProductCode = QStringLiteral("AB-1");
    const struct {
        const char* image;
        const char* insert; // stored name of a new product
        const char* amend;  // stored name of an amended one; "-" leaves the columns alone
    } cases[] = {
        {"AB-1.jpg", "12-AB-1.jpg", "AB-1.jpg"},
        {"ab-1.JPG", "12-ab-1.JPG", "ab-1.JPG"},
        {"AB-1.JPG", "12-AB-1.JPG", "12-AB-1.JPG"},
        {"AB-1.PNG", "AB-1.PNG", "12-AB-1.PNG"},
        {"AB-1.GIF", "AB-1.GIF", "12-AB-1.GIF"},
        {"AB-1.png", "AB-1.png", "AB-1.png"},
        {"AB-1.jpeg", "AB-1.jpeg", "AB-1.jpeg"},
        {"other.jpg", "other.jpg", "other.jpg"},
        {"", "", "-"},
        {"   ", "", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        p.ImageName = QString::fromLatin1(c.image);
        // In these rows insert adds the "12-" prefix to a .jpg or .JPG name whose stem matches the
        // code in either case, and to nothing else. Amend prefixes only an exact-case stem with an
        // upper-case .JPG, .PNG or .GIF. A blank name stores empty on insert and leaves the
        // columns alone on amend.
        EXPECT_EQ(imageForInsert(p, QStringLiteral("12"), false), QString::fromLatin1(c.insert));
        const std::optional<QString> amended = imageForAmend(p, QStringLiteral("12"), false);
        EXPECT_EQ(amended.value_or(QStringLiteral("-")), QString::fromLatin1(c.amend));
    }
    p.ImageName = QStringLiteral("AB-1.JPG");
    // With the last argument true, neither form produces a name, even for one that would otherwise
    // be prefixed.
    EXPECT_EQ(imageForInsert(p, QStringLiteral("12"), true), QString());
    EXPECT_FALSE(imageForAmend(p, QStringLiteral("12"), true));
}

TEST(ProductRules, FlagsAndBrand)
{
    AppState state;
    ProductImportRecord p;
    EXPECT_EQ(vatFlag(state, p), 0);
    p.TaxCode = 1;
    EXPECT_EQ(vatFlag(state, p), 1);
    // The VAT flag follows the state's rate table: tax code 1 gives 1 with the default table, and
    // 0 once its rate is set to 0.
    state.VatRateTable[1] = 0.0;
    EXPECT_EQ(vatFlag(state, p), 0);

    for (const char* recycled : {"1", "1.0", " 1 "}) {
        p.Recycled = QString::fromLatin1(recycled);
        EXPECT_EQ(recycledFlag(p), -1) << recycled;
    }
    for (const char* notRecycled : {"", "0", "2", "-1"}) {
        p.Recycled = QString::fromLatin1(notRecycled);
        EXPECT_EQ(recycledFlag(p), 0) << notRecycled;
    }

    EXPECT_EQ(brandForInsert(QStringLiteral("42")), QStringLiteral("42"));
    EXPECT_EQ(brandForAmend(QStringLiteral("42")), QStringLiteral("42"));
    for (const char* none : {"", "abc", "4 2", "-1", "1.5"}) {
        EXPECT_EQ(brandForInsert(QString::fromLatin1(none)), QStringLiteral("801")) << none;
        EXPECT_FALSE(brandForAmend(QString::fromLatin1(none))) << none;
    }
}

TEST(ProductRules, RecordsThatCannotBeWritten)
{
    ProductImportRecord p;
    p.ProductCode = QStringLiteral("X1");
    EXPECT_TRUE(checkProductRecord(p));
    p.TaxCode = 15;
    EXPECT_TRUE(checkProductRecord(p));
    for (int16_t bad : {int16_t(16), int16_t(-1)}) {
        p.TaxCode = bad;
        const Status s = checkProductRecord(p);
        ASSERT_FALSE(s);
        EXPECT_EQ(s.errorText(), QStringLiteral("tax code %1 is not one of 0 to 15").arg(bad));
    }
    p.TaxCode = 1;
    p.Recycled = QStringLiteral("yes");
    const Status s = checkProductRecord(p);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.errorText(), QStringLiteral("the recycled value \"yes\" is not a number"));
}

} // namespace
} // namespace quorvel
