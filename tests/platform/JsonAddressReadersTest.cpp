/*
 * Tests the two readers that turn a parsed JSON address object into a CustomerRecord: the address
 * reader and the customer reader. One helper runs table rows through either reader. Each row
 * builds a fresh TestProgram, so the postcode-format setting and the log start clean. The row's
 * text goes through parseJson, and the test compares the postcode, country, address lines and
 * other fields of the record. Further tests cover formatPostcode on its own, the default billing
 * address id that the customer reader writes back through its reference parameter, and the blank
 * record, failure text and log line returned when a member holds an object or array.
 */
#include "platform/JsonAddressReaders.h"

#include "platform/JsonParser.h"
#include "support/QtPrinters.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::TestProgram;

// Wraps parseJson so that table rows can hold their JSON as plain C strings.
JsonValue json(const char* text)
{
    return parseJson(std::string_view(text));
}

enum class Which { Address, Customer };

// Calls one reader or the other with the same object, so each table row can choose which to check.
// The customer reader is passed false for its billing-id flag, so the local billingId is only
// there to satisfy its signature.
CustomerRecord read(TestProgram& p, Which which, const JsonValue& object, bool keepBlankParts = false,
                    bool separateLine3 = false)
{
    // Needed only because the customer reader takes the billing id by reference.
    QString billingId;
    return which == Which::Address
               ? GetJsonAddressInfo(p.ctx, object, keepBlankParts)
               : GetJsonCustomerInfo(p.ctx, object, billingId, false, keepBlankParts, separateLine3);
}

TEST(JsonAddressReaders, PostcodeAndCountryRules)
{
    // Country names are only expected for GB (written as "uk" in any case) and IE; other codes
    // give an empty name. A zip that is null, missing or only blanks gives "NA". With the setting
    // at "1", both readers format a GB postcode, but only the customer reader formats a French one
    // ("75001" becomes "75 001").
    const struct {
        const char* name;
        Which which;
        const char* formatSetting;
        const char* object;
        const char* postcode;
        const char* countryCode;
        const char* countryName;
    } cases[] = {
        {"uk formatted (address)", Which::Address, "1", R"({"zip":"sw1a1aa","country":"uk"})", "SW1A 1AA", "GB",
         "Great Britain"},
        {"uk formatted (customer)", Which::Customer, "1", R"({"zip":"sw1a1aa","country":"uk"})", "SW1A 1AA", "GB",
         "Great Britain"},
        {"uk unformatted", Which::Address, "0", R"({"zip":"sw1a1aa","country":"uk"})", "sw1a1aa", "GB",
         "Great Britain"},
        {"uk unformatted (customer)", Which::Customer, "0", R"({"zip":"sw1a1aa","country":"Uk"})", "sw1a1aa", "GB",
         "Great Britain"},
        {"blanks inside", Which::Address, "1", R"({"zip":" ls1  1ab ","country":"GB"})", "LS1 1AB", "GB",
         "Great Britain"},
        {"short code keeps its blank", Which::Address, "1", R"({"zip":"je24","country":"JE"})", "JE24 ", "JE", ""},
        {"guernsey", Which::Address, "1", R"({"zip":"gy11aa","country":"gg"})", "GY1 1AA", "GG", ""},
        {"france not formatted by the address reader", Which::Address, "1", R"({"zip":"75001 ab","country":"FR"})",
         "75001 ab", "FR", ""},
        {"france formatted by the customer reader", Which::Customer, "1", R"({"zip":"75001","country":"FR"})", "75 001",
         "FR", ""},
        {"ireland in lower case", Which::Customer, "0", R"({"zip":"D02","country":"ie"})", "D02", "IE", "Ireland"},
        {"other codes upper-cased", Which::Address, "0", R"({"zip":"10115","country":"de"})", "10115", "DE", ""},
        {"numeric zip", Which::Customer, "0", R"({"zip":10115,"country":"DE"})", "10115", "DE", ""},
        {"null zip", Which::Address, "1", R"({"zip":null,"country":"GB"})", "NA", "GB", "Great Britain"},
        {"null zip (customer)", Which::Customer, "1", R"({"zip":null,"country":"GB"})", "NA", "GB", "Great Britain"},
        {"missing zip", Which::Customer, "0", R"({"country":null})", "NA", "", ""},
        {"blank zip", Which::Address, "0", R"({"zip":"   "})", "NA", "", ""},
    };
    for (const auto& c : cases) {
        TestProgram p;
        // The setting is held as text, so the rows carry "0" or "1" rather than a bool.
        p.settings.chkFormatPostcode = QString::fromLatin1(c.formatSetting);
        const CustomerRecord r = read(p, c.which, json(c.object));
        EXPECT_EQ(r.Postcode, QString::fromLatin1(c.postcode)) << c.name;
        EXPECT_EQ(r.CountryCode, QString::fromLatin1(c.countryCode)) << c.name;
        EXPECT_EQ(r.CountryName, QString::fromLatin1(c.countryName)) << c.name;
        // Every row expects the status Prospect, whatever the input.
        EXPECT_EQ(r.CustomerStatus, QStringLiteral("Prospect")) << c.name;
    }
}

TEST(JsonAddressReaders, FormatPostcodeBlankBeforeTheLastThree)
{
    // formatPostcode upper-cases first, then takes out blanks only, then puts one blank before the
    // last three characters. With four or fewer characters left, the blank goes at the end
    // instead. For example, " ls1  1ab " becomes "LS11AB" and then "LS1 1AB", while "m1 1a"
    // becomes "M11A" and then "M11A ". Empty or all-blank input gives a single blank.
    const struct {
        const char* postcode;
        const char* formatted;
    } cases[] = {
        {"sw1a1aa", "SW1A 1AA"},
        {" ls1  1ab ", "LS1 1AB"},
        {"SW1A 1AA", "SW1A 1AA"},
        {"je24", "JE24 "},
        {"m1 1a", "M11A "},
        {"ab1", "AB1 "},
        {"", " "},
        {"   ", " "},
        {"stra\u00dfe", "STRA SSE"}, // upper case first: the sharp s becomes two letters
        {"\t1a 2b3", "\t1A 2B3"},    // only blanks are taken out
        {"\u00e9cole1", "\u00c9CO LE1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatPostcode(QString::fromUtf8(c.postcode)), QString::fromUtf8(c.formatted)) << c.postcode;
}

TEST(JsonAddressReaders, AddressLines)
{
    const struct {
        const char* name;
        Which which;
        bool keepBlankParts;
        bool separateLine3;
        const char* object;
        const char* address;
        const char* address2;
        const char* address3;
    } cases[] = {
        {"blank parts left out", Which::Customer, false, false,
         R"({"line_1":"1 High St","line_2":null,"line_3":"Leeds Road","city":"Leeds","state":null})",
         "1 High St\r\nLeeds Road\r\nLeeds", "Leeds Road", "Leeds Road"},
        {"blank parts left out (address)", Which::Address, false, false,
         R"({"line_1":"1 High St","line_2":"  ","line_3":"Leeds Road","city":"Leeds","state":null})",
         "1 High St\r\nLeeds Road\r\nLeeds", "  \r\nLeeds Road", ""},
        {"blank parts kept", Which::Address, true, false,
         R"({"line_1":"1 High St","line_2":null,"line_3":"Leeds Road","city":"Leeds","state":null})",
         "1 High St\r\n\r\nLeeds Road\r\nLeeds\r\n", "Leeds Road", ""},
        {"address reader puts line 3 onto line 2", Which::Address, false, true,
         R"({"line_1":"A","line_2":"B","line_3":"C","city":"D","state":"E"})", "A\r\nB\r\nC\r\nD\r\nE", "B\r\nC", ""},
        {"customer reader joins line 3", Which::Customer, false, false,
         R"({"line_1":"A","line_2":"B","line_3":"C","city":"D","state":"E"})", "A\r\nB\r\nC\r\nD\r\nE", "B\r\nC", "C"},
        {"customer reader keeps line 3 apart", Which::Customer, false, true,
         R"({"line_1":"A","line_2":"B","line_3":"C","city":"D","state":"E"})", "A\r\nB\r\nC\r\nD\r\nE", "B", "C"},
        {"no parts", Which::Customer, false, false, R"({})", "", "", ""},
    };
    for (const auto& c : cases) {
        TestProgram p;
        // A new TestProgram per row, so no state from the previous read carries over.
        const CustomerRecord r = read(p, c.which, json(c.object), c.keepBlankParts, c.separateLine3);
        EXPECT_EQ(r.Address, QString::fromLatin1(c.address)) << c.name;
        EXPECT_EQ(r.Address2, QString::fromLatin1(c.address2)) << c.name;
        EXPECT_EQ(r.Address3, QString::fromLatin1(c.address3)) << c.name;
    }
}

TEST(JsonAddressReaders, EveryMemberReachesItsField)
{
    // One object fills every member that either reader takes, so a field left empty or crossed
    // with another shows up for both readers.
    const JsonValue object = json(R"({"id":501,"company":"Acme Ltd","line_1":"Unit 4","line_2":"Park Way",
        "city":"York","state":"N Yorks","zip":"YO1 7HH","country":"GB","name":"Ann Lee","phone":"01904 1",
        "fax":"01904 2","cell":"07700 3","title":"Main office","code":"BR7","email":"x@example.com"})");
    for (const Which which : {Which::Address, Which::Customer}) {
        TestProgram p;
        const CustomerRecord r = read(p, which, object);
        EXPECT_EQ(r.WebAddressId, QStringLiteral("501"));
        EXPECT_EQ(r.CompanyName, QStringLiteral("Acme Ltd"));
        EXPECT_EQ(r.Address1, QStringLiteral("Unit 4"));
        EXPECT_EQ(r.City, QStringLiteral("York"));
        EXPECT_EQ(r.County, QStringLiteral("N Yorks"));
        EXPECT_EQ(r.Name, QStringLiteral("Ann Lee"));
        EXPECT_EQ(r.Telephone, QStringLiteral("01904 1"));
        EXPECT_EQ(r.AddressTitle, QStringLiteral("Main office"));
        EXPECT_EQ(r.DeliveryBranchCode, QStringLiteral("BR7"));
        // The object carries an email member, so an empty Email shows it is ignored, not missing.
        EXPECT_TRUE(r.Email.isEmpty()) << "the readers take no e-mail address";
        // Fax and mobile belong to the customer reader only.
        EXPECT_EQ(r.Fax, which == Which::Customer ? QStringLiteral("01904 2") : QString());
        EXPECT_EQ(r.Mobile, which == Which::Customer ? QStringLiteral("07700 3") : QString());
    }
}

TEST(JsonAddressReaders, DefaultBillingAddressId)
{
    // The id is written only when the flag is true and default_billing_address.id is non-null. In
    // every other row the earlier value survives.
    const struct {
        const char* name;
        bool want;
        const char* object;
        const char* expected;
    } cases[] = {
        {"wanted", true, R"({"default_billing_address":{"id":77}})", "77"},
        {"not wanted", false, R"({"default_billing_address":{"id":77}})", "before"},
        {"null id", true, R"({"default_billing_address":{"id":null}})", "before"},
        {"null address", true, R"({"default_billing_address":null})", "before"},
        {"absent", true, R"({})", "before"},
    };
    for (const auto& c : cases) {
        TestProgram p;
        // Preset, so that an untouched reference parameter can be told apart from one set to an
        // empty string.
        QString billingId = QStringLiteral("before");
        GetJsonCustomerInfo(p.ctx, json(c.object), billingId, c.want, false, false);
        EXPECT_EQ(billingId, QString::fromLatin1(c.expected)) << c.name;
    }
}

TEST(JsonAddressReaders, AMemberHoldingAnObjectGivesAnEmptyRecordAndALogLine)
{
    TestProgram p;
    QString failure;
    QString billingId;
    // A member that holds an object makes the whole read fail, even though other members are
    // readable. The reader returns gBlankCustomerRecord, quotes the member's name in the failure
    // text and logs a line naming the routine.
    const CustomerRecord r = GetJsonCustomerInfo(p.ctx, json(R"({"name":"Ann","zip":"LS1","company":{"name":"Acme"}})"),
                                                 billingId, false, false, false, &failure);
    EXPECT_EQ(r, gBlankCustomerRecord);
    EXPECT_TRUE(failure.contains(QStringLiteral("\"company\""))) << failure.toStdString();
    EXPECT_TRUE(p.logBytes().contains("modOstrel_GetJsonCustomerInfo")) << p.logBytes().toStdString();

    QString addressFailure;
    // An array member fails the address reader the same way. A null value in place of the object
    // gives the blank record with no failure text requested.
    EXPECT_EQ(GetJsonAddressInfo(p.ctx, json(R"({"line_1":["a"]})"), false, &addressFailure), gBlankCustomerRecord);
    EXPECT_FALSE(addressFailure.isEmpty());
    EXPECT_EQ(GetJsonAddressInfo(p.ctx, JsonValue::null(), false), gBlankCustomerRecord);
}

} // namespace
} // namespace quorvel
