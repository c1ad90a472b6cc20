/*
 * Checks how Progress control-file lines are decoded and gathered into customer steps.
 * decodeProgressControlLine turns one text line into a kind, a key with spaces removed and a list
 * of fields. ProgressCustomerGatherer is fed one line at a time through take() and closed with
 * finish(); it holds an account back until a later line or the end shows it is complete. The tests
 * build lines with accountLine and addressLine, run them through gather(), and compare step kinds
 * and CustomerRecord fields under different ProgressControlOptions.
 */
#include "twoway/progress/ProgressCustomerGatherer.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using Kind = ProgressControlStep::Kind;

// A control-file account line with the fields the import reads.
QString accountLine(const QString& account, const QString& company, const QString& email,
                    const QString& currency = QStringLiteral("GBP"))
{
    // Puts the account in the first field, the company in the second, the currency in the twelfth
    // and the e-mail address in the fifteenth, with Jane and Smith as the contact's names before
    // it. The remaining fields are empty.
    return QStringLiteral("addAccountFromProgress'%1','%2','','','','','','','','','','%3','Jane','Smith','%4'")
        .arg(account, company, currency, email);
}

QString addressLine(const QString& account, const QString& reference, const QString& lines,
                    const QString& postcode = QStringLiteral("LS1 1AA"), const QString& country = QStringLiteral("GB"))
{
    // The address lines go in unquoted, so callers pass pieces already quoted and joined with
    // +CHAR(13)+CHAR(10)+. Field order is postcode, lines, account, reference, five empties,
    // country.
    return QStringLiteral("addAddress'%1',%2,'%3','%4','','','','','','%5'")
        .arg(postcode, lines, account, reference, country);
}

struct Gathered {
    QList<ProgressControlStep> steps;
    // Reduces a run to its step kinds, so a whole run can be compared in one expectation.
    QList<Kind> kinds() const
    {
        QList<Kind> out;
        for (const ProgressControlStep& s : steps)
            out << s.kind;
        return out;
    }
};

Gathered gather(const QStringList& lines, ProgressControlOptions options = {})
{
    // Options without a default country get IE, which is why addresses with no country come out as
    // IE below.
    options.defaultCountryCode = options.defaultCountryCode.isEmpty() ? QStringLiteral("IE")
                                                                      : options.defaultCountryCode;
    ProgressCustomerGatherer gatherer(options);
    Gathered run;
    // take() results are appended line by line, then finish() results, so steps still held when
    // the lines run out are included.
    for (const QString& line : lines)
        run.steps << gatherer.take(line);
    run.steps << gatherer.finish();
    return run;
}

TEST(ProgressControlLine, DecodesKeywordsQuotesAndLineBreaks)
{
    const ProgressControlLine account = decodeProgressControlLine(
        QStringLiteral("addAccountFromProgress'AB 1','Smith, Jones & Co',x"));
    EXPECT_EQ(account.kind, ProgressControlKind::Account);
    EXPECT_EQ(account.key, QStringLiteral("AB1"));
    // A comma inside a quoted field is kept as +Char(44)+ so it cannot be read as a separator;
    // progressFieldWithCommas turns it back.
    EXPECT_EQ(account.field(2), QStringLiteral("Smith+Char(44)+ Jones & Co"));
    EXPECT_EQ(progressFieldWithCommas(account.field(2)), QStringLiteral("Smith, Jones & Co"));
    // field() numbers fields from 1. An unquoted field such as x is taken as it stands, and asking
    // past the last field gives an empty string.
    EXPECT_EQ(account.field(3), QStringLiteral("x"));
    EXPECT_EQ(account.field(4), QString());

    // Quoted pieces joined into one text; a doubled quote in an address is
    // a quote; empty lines between pieces collapse.
    const ProgressControlLine address = decodeProgressControlLine(
        QStringLiteral("addAddress'LS1',"
                       "'O''Hara House'+CHAR(13)+CHAR(10)+'1 High St, Leeds'+CHAR(13)+CHAR(10)+'Yorks','AB1','0'"));
    EXPECT_EQ(address.kind, ProgressControlKind::Address);
    EXPECT_EQ(address.key, QStringLiteral("AB1"));
    // progressAddressLines splits the joined pieces back into lines. The doubled quote comes out
    // as the HTML entity &#39;.
    EXPECT_EQ(progressAddressLines(address.field(2)),
              (QStringList{QStringLiteral("O&#39;Hara House"), QStringLiteral("1 High St, Leeds"),
                           QStringLiteral("Yorks")}));
    EXPECT_EQ(address.field(4), QStringLiteral("0"));
    // A field that is only a pair of quotes is empty, not a quote.
    const ProgressControlLine empty = decodeProgressControlLine(QStringLiteral("addAddress'','A''B','C1','','GB'"));
    // fields is indexed from 0, unlike field(), and an empty field is an empty string.
    EXPECT_EQ(empty.fields, (QStringList{QString(), QStringLiteral("A&#39;B"), QStringLiteral("C1"), QString(),
                                         QStringLiteral("GB")}));

    // The cost-centre records carry one character before their fields.
    const ProgressControlLine costCentre = decodeProgressControlLine(
        QStringLiteral("addNewReferenceElementOption 'CC1','Marketing','AB 1'"));
    EXPECT_EQ(costCentre.kind, ProgressControlKind::CostCentre);
    EXPECT_EQ(costCentre.fields,
              (QStringList{QStringLiteral("CC1"), QStringLiteral("Marketing"), QStringLiteral("AB 1")}));
    // The key is the third field with its space removed (AB 1 → AB1), while the field itself keeps
    // the space.
    EXPECT_EQ(costCentre.key, QStringLiteral("AB1"));
    EXPECT_EQ(decodeProgressControlLine(QStringLiteral("addReferenceElementOption 'C','D','A'")).kind,
              ProgressControlKind::CostCentre);

    // Keywords are matched case-sensitively, so AddAddress is not recognised as addAddress.
    EXPECT_EQ(decodeProgressControlLine(QStringLiteral("AddAddress'x'")).kind, ProgressControlKind::None);
    EXPECT_EQ(decodeProgressControlLine(QString()).kind, ProgressControlKind::None);
}

TEST(ProgressCustomerGatherer, OneAccountWithItsAddresses)
{
    const Gathered run = gather({
        accountLine(QStringLiteral("AB 1"), QStringLiteral("Smith, Jones"), QStringLiteral("jane@example.com")),
        QStringLiteral("addAccountVat'AB1','GB123'"),
        addressLine(QStringLiteral("AB1"), QStringLiteral("0"),
                    QStringLiteral("'Smith, Jones'+CHAR(13)+CHAR(10)+'1 High St'+CHAR(13)+CHAR(10)+''+CHAR(13)+"
                                   "CHAR(10)+'Leeds'"),
                    QStringLiteral("null"), QStringLiteral("uk")),
        addressLine(QStringLiteral("AB1"), QStringLiteral("D1"),
                    QStringLiteral("'Depot'+CHAR(13)+CHAR(10)+'2 Low Rd'+CHAR(13)+CHAR(10)+'Hull'+CHAR(13)+"
                                   "CHAR(10)+'E Yorks'+CHAR(13)+CHAR(10)+'England'"),
                    QStringLiteral("NULL"), QString()),
    });
    // The account line, its VAT line and both addresses are gathered into a single WriteCustomer
    // step.
    ASSERT_EQ(run.kinds(), QList<Kind>{Kind::WriteCustomer});
    const CustomerRecord& c = run.steps.at(0).customer;
    EXPECT_EQ(c.AccountCode, QStringLiteral("AB1"));
    // The customer's own DeliveryBranchCode is its account code; delivery addresses carry their
    // reference there instead (D1 below).
    EXPECT_EQ(c.DeliveryBranchCode, QStringLiteral("AB1"));
    EXPECT_EQ(c.CompanyName, QStringLiteral("Smith, Jones"));
    EXPECT_EQ(c.Name, QStringLiteral("Jane Smith"));
    EXPECT_EQ(c.Email, QStringLiteral("jane@example.com"));
    EXPECT_EQ(c.DefaultPaymentMethod, QStringLiteral("ACCOUNT"));
    // GB results here, with currency GBP and country "uk". The settings test shows another
    // currency falling back to the default country.
    EXPECT_EQ(c.CountryCode, QStringLiteral("GB"));
    // A postcode of null, in any letter case, becomes ".".
    EXPECT_EQ(c.Postcode, QStringLiteral("."));
    // The company name's line is dropped, and empty lines.
    EXPECT_EQ(c.Address, QStringLiteral("1 High St\r\nLeeds"));
    EXPECT_EQ(c.AddressDescription, QStringLiteral("Default"));

    const QList<CustomerRecord>& addresses = run.steps.at(0).addresses;
    // The step's addresses hold one record per address line read, with the delivery address
    // second.
    ASSERT_EQ(addresses.size(), 2);
    const CustomerRecord& d = addresses.at(1);
    EXPECT_EQ(d.AccountCode, QStringLiteral("AB1"));
    EXPECT_EQ(d.DeliveryBranchCode, QStringLiteral("D1"));
    EXPECT_EQ(d.Postcode, QStringLiteral("."));
    // The line has no country, so gather()'s default IE is used.
    EXPECT_EQ(d.CountryCode, QStringLiteral("IE"));
    EXPECT_EQ(d.Address1, QStringLiteral("Depot"));
    EXPECT_EQ(d.Address2, QStringLiteral("2 Low Rd"));
    EXPECT_EQ(d.City, QStringLiteral("Hull"));
    // The five delivery lines fill Address1, Address2 and City, then County joins the fourth and
    // fifth with ", ". Address3 stays empty.
    EXPECT_EQ(d.County, QStringLiteral("E Yorks, England"));
    EXPECT_EQ(d.Address3, QString());
    EXPECT_EQ(d.AddressDescription, QString());
}

TEST(ProgressCustomerGatherer, WhenPendingCustomersAreWritten)
{
    const QString a = accountLine(QStringLiteral("A1"), QStringLiteral("A Ltd"), QStringLiteral("a@example.com"));
    const QString b = accountLine(QStringLiteral("B1"), QStringLiteral("B Ltd"), QStringLiteral("b@example.com"));
    const QString delivery = addressLine(QStringLiteral("B1"), QStringLiteral("D9"),
                                         QStringLiteral("'B Ltd'+CHAR(13)+CHAR(10)+'Dock'"));
    // Each case pairs the lines fed with the kinds expected, in order. A pending customer is
    // written when another account line, a line of another account, a reference line or the end
    // follows. A missing or NULL e-mail address turns that write into MissingEmail, and a
    // cost-centre line does not end the pending customer.
    const struct {
        const char* name;
        QStringList lines;
        QList<Kind> kinds;
    } cases[] = {
        {"the same account twice: both written", {a, a}, {Kind::WriteCustomer, Kind::WriteCustomer}},
        {"a VAT line of the account adds to it", {a, QStringLiteral("addAccountVat'A1'")}, {Kind::WriteCustomer}},
        {"a line of another account writes it",
         {a, QStringLiteral("addAccountVat'B1'"), b},
         {Kind::WriteCustomer, Kind::WriteCustomer}},
        {"a delivery address of no pending customer goes alone",
         {a, delivery},
         {Kind::WriteCustomer, Kind::SendAddress}},
        {"a reference line writes the customer first",
         {a, QStringLiteral("addNewAddressReference'A1','D1','Back door'")},
         {Kind::WriteCustomer, Kind::SetAddressDescription}},
        {"no e-mail address: reported at the account change",
         {accountLine(QStringLiteral("A1"), QStringLiteral("A"), QStringLiteral(" NULL ")), b},
         {Kind::MissingEmail, Kind::WriteCustomer}},
        {"no e-mail address: a cost-centre line leaves it pending",
         {accountLine(QStringLiteral("A1"), QStringLiteral("A"), QString()),
          QStringLiteral("addReferenceElementOption 'CC','Desc','A1'")},
         {Kind::AddCostCentre, Kind::MissingEmail}},
        {"nothing pending is not reported",
         {QStringLiteral("addNewAddressReference'A1','D1','x'")},
         {Kind::SetAddressDescription}},
        {"other lines are ignored", {QStringLiteral("# comment"), QStringLiteral("addSomething'A1'")}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gather(c.lines).kinds(), c.kinds) << c.name;

    const Gathered alone = gather({a, delivery});
    // Step 1 is the lone SendAddress; its delivery address again sits at index 1 of addresses.
    const CustomerRecord& d = alone.steps.at(1).addresses.at(1);
    EXPECT_EQ(d.AccountCode, QStringLiteral("B1"));
    // Line 1 is the company name of the last account line only when it
    // matches: here it is A's, so "B Ltd" stays the first line.
    EXPECT_EQ(d.Address1, QStringLiteral("B Ltd"));
    EXPECT_EQ(d.Address2, QStringLiteral("Dock"));
}

TEST(ProgressCustomerGatherer, SettingsAndFieldRules)
{
    // Another currency takes the default country; descriptions and titles
    // follow the two address settings.
    const QStringList lines{
        accountLine(QStringLiteral("XA1"), QStringLiteral("Co"), QStringLiteral("x@example.com"),
                    QStringLiteral("EUR")),
        addressLine(QStringLiteral("XA1"), QStringLiteral("0"), QStringLiteral("'Main'+CHAR(13)+CHAR(10)+'Street'"),
                    QStringLiteral("N ULL"), QString()),
        addressLine(QStringLiteral("XA1"), QStringLiteral("D1"), QStringLiteral("'Yard'")),
        accountLine(QStringLiteral("YB1"), QStringLiteral("Other"), QStringLiteral("y@example.com")),
        QStringLiteral("addNewAddressReference'YB1','D1','Side'"),
        QStringLiteral("addNewReferenceElementOption 'CC1','NULL','XA 1'"),
    };
    ProgressControlOptions options;
    // Each address's first line becomes its description: Main for the invoice address, Yard for
    // the delivery address.
    options.firstFieldForAddressTitle = true;
    const Gathered titled = gather(lines, options);
    ASSERT_EQ(titled.kinds(), (QList<Kind>{Kind::WriteCustomer, Kind::WriteCustomer, Kind::SetAddressDescription,
                                           Kind::AddCostCentre}));
    const CustomerRecord& c = titled.steps.at(0).customer;
    // The currency is EUR and no country is given, so the default IE applies.
    EXPECT_EQ(c.CountryCode, QStringLiteral("IE"));
    EXPECT_EQ(c.Postcode, QStringLiteral(".")); // blanks inside NULL count for the invoice address
    // The company Co is not the first line, so both lines stay in the address.
    EXPECT_EQ(c.Address, QStringLiteral("Main\r\nStreet"));
    EXPECT_EQ(c.AddressDescription, QStringLiteral("Main"));
    EXPECT_EQ(titled.steps.at(0).addresses.at(1).AddressDescription, QStringLiteral("Yard"));
    EXPECT_EQ(titled.steps.at(2).account, QStringLiteral("YB1"));
    EXPECT_EQ(titled.steps.at(2).reference, QStringLiteral("D1"));
    EXPECT_EQ(titled.steps.at(2).description, QStringLiteral("Side"));
    // The cost-centre step carries the account from the third field with its space removed, the
    // code as reference and the name as description.
    EXPECT_EQ(titled.steps.at(3).account, QStringLiteral("XA1"));
    EXPECT_EQ(titled.steps.at(3).reference, QStringLiteral("CC1"));
    // NULL is kept as text here, not read as empty.
    EXPECT_EQ(titled.steps.at(3).description, QStringLiteral("NULL"));

    options.useAddressDescription = true;
    // With useAddressDescription also set, the invoice description is the reference field 0
    // instead of the first line.
    EXPECT_EQ(gather(lines, options).steps.at(0).customer.AddressDescription, QStringLiteral("0"));

    // With the prefix setting only this site's accounts are taken, the
    // reference line by its own account.
    options.accountPrefix = QStringLiteral("X");
    // Prefix X keeps XA1's customer and its cost-centre line. YB1's account and its reference line
    // are both dropped.
    EXPECT_EQ(gather(lines, options).kinds(), (QList<Kind>{Kind::WriteCustomer, Kind::AddCostCentre}));
    options.accountPrefix = QString();
    // An empty prefix drops nothing, so all four steps come back.
    EXPECT_EQ(gather(lines, options).steps.size(), 4);
}

} // namespace
} // namespace quorvel
