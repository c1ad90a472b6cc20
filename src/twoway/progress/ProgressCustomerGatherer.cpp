/*
 * Turns decoded control lines, one at a time, into the steps the batch writer takes, holding one
 * customer pending until its lines end. An account line starts the pending customer, and an
 * address with reference "0" fills its invoice address. Further addresses of the same account
 * become its delivery addresses. A line of another account, or finish, writes the customer out, or
 * reports it as having no e-mail. Reference and cost-centre lines become steps of their own and
 * write a pending customer only when it has an e-mail address. When the settings enable it, the
 * site's account prefix drops the lines of other accounts.
 */
#include "twoway/progress/ProgressCustomerGatherer.h"

#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "orders/writers/OrderXmlText.h"

namespace quorvel {

namespace {

constexpr int kAddressLines = 5;

// Lines 1 to 5 of an address text, missing ones empty.
QStringList fiveLines(const QString& addressText)
{
    // Lines past the fifth are dropped, and an empty text gives five empty lines.
    QStringList lines = progressAddressLines(addressText).mid(0, kAddressLines);
    while (lines.size() < kAddressLines)
        lines.append(QString());
    return lines;
}

bool readsNull(const QString& text)
{
    // The match ignores case: "null" and "Null" both read as NULL.
    return text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0;
}

} // namespace

ProgressControlOptions ProgressControlOptions::fromSettings(const Settings& settings, const QString& newCustomerPrefix)
{
    ProgressControlOptions options;
    // Only "1" turns the prefix on; otherwise accountPrefix stays unset and take filters nothing.
    if (settings.chkProgressProcessDifferentWebSitesBasedOnAccountPrefix == QLatin1String("1"))
        options.accountPrefix = newCustomerPrefix;
    options.defaultCountryCode = settings.txtPulseDefaultCountryCode;
    options.useAddressDescription = settings.chkProgressUseAddressDescription == QLatin1String("1");
    options.firstFieldForAddressTitle = settings.chkProgressFirstFieldForAddressTitle == QLatin1String("1");
    return options;
}

ProgressCustomerGatherer::ProgressCustomerGatherer(ProgressControlOptions options) : m_options(std::move(options))
{
}

QList<ProgressControlStep> ProgressCustomerGatherer::take(const QString& text)
{
    QList<ProgressControlStep> steps;
    const ProgressControlLine line = decodeProgressControlLine(text);
    if (line.kind == ProgressControlKind::None)
        return steps;
    // An address-reference record names its account in field 1; the prefix
    // test takes that account, so a reference never reaches another site's
    // customer.
    const QString account = line.kind == ProgressControlKind::AddressReference ? withoutBlanks(line.field(1))
                                                                               : line.key;
    // A filtered line changes nothing held, so the pending customer and m_previousKey carry over
    // it.
    if (m_options.accountPrefix && !account.startsWith(*m_options.accountPrefix))
        return steps;

    switch (line.kind) {
    case ProgressControlKind::Account:
    case ProgressControlKind::Vat:
    case ProgressControlKind::Address: {
        // Take the lines Account A, Address A, Address A, Account B: both addresses add to A, and
        // Account B writes A out first. An Account line writes what is pending even when the key
        // repeats.
        const bool addsToPending = line.key == m_previousKey && line.kind != ProgressControlKind::Account;
        if (m_previousKey && !addsToPending)
            writePending(steps, true);
        if (line.kind == ProgressControlKind::Account) {
            clearPending();
            takeAccount(line);
        } else if (line.kind == ProgressControlKind::Address) {
            if (line.field(4) == QLatin1String("0")) {
                takeInvoiceAddress(line);
            } else if (isPending()) {
                m_addresses.append(deliveryAddress(line));
            } else {
                ProgressControlStep step{ProgressControlStep::Kind::SendAddress};
                step.addresses = {CustomerRecord{}, deliveryAddress(line)};
                steps.append(step);
                clearPending();
            }
        }
        m_previousKey = line.key;
        break;
    }
    case ProgressControlKind::AddressReference: {
        // A customer without an e-mail stays pending and unreported, and m_previousKey is
        // unchanged, so later addresses of that account still join it.
        writePending(steps, false);
        ProgressControlStep step{ProgressControlStep::Kind::SetAddressDescription};
        step.account = account;
        step.reference = line.field(2);
        step.description = line.field(3);
        steps.append(step);
        break;
    }
    case ProgressControlKind::CostCentre: {
        writePending(steps, false);
        ProgressControlStep step{ProgressControlStep::Kind::AddCostCentre};
        step.account = line.key;
        step.reference = line.field(1);
        step.description = line.field(2);
        steps.append(step);
        break;
    }
    case ProgressControlKind::None:
        break;
    }
    return steps;
}

QList<ProgressControlStep> ProgressCustomerGatherer::finish()
{
    QList<ProgressControlStep> steps;
    writePending(steps, true);
    return steps;
}

// Nothing pending is nothing to write: a file that ends after a reference
// line, or holds no account line, reports no customer without an e-mail.
void ProgressCustomerGatherer::writePending(QList<ProgressControlStep>& steps, bool reportMissingEmail)
{
    if (!isPending())
        return;
    const QString email = withoutBlanks(m_customer.Email);
    // The NULL test here matches case exactly, unlike readsNull.
    if (!email.isEmpty() && email != QLatin1String("NULL")) {
        ProgressControlStep step{ProgressControlStep::Kind::WriteCustomer};
        step.customer = m_customer;
        step.addresses = m_addresses;
        steps.append(step);
    } else if (reportMissingEmail) {
        ProgressControlStep step{ProgressControlStep::Kind::MissingEmail};
        step.customer = m_customer;
        steps.append(step);
    } else {
        // Nothing is cleared, so the customer can still be written or reported by a later call.
        return;
    }
    clearPending();
}

void ProgressCustomerGatherer::clearPending()
{
    m_customer = gBlankCustomerRecord;
    // The first entry is a blank placeholder; delivery addresses are appended after it.
    // m_companyName is not reset here.
    m_addresses = {CustomerRecord{}};
}

void ProgressCustomerGatherer::takeAccount(const ProgressControlLine& line)
{
    m_customer.AccountCode = line.key;
    m_customer.DeliveryBranchCode = line.key;
    m_customer.CompanyName = progressFieldWithCommas(line.field(2));
    m_companyName = m_customer.CompanyName;
    // A field 12 of "gbp", in any case, gives GB; any other value gives the site's default
    // country.
    m_customer.CountryCode = line.field(12).toUpper() == QLatin1String("GBP") ? QStringLiteral("GB")
                                                                              : m_options.defaultCountryCode;
    // Fields 13 "Ann" and 14 "Lee" give "Ann Lee"; two empty fields give a single space.
    m_customer.Name = line.field(13) + QLatin1Char(' ') + line.field(14);
    m_customer.Email = line.field(15);
    m_customer.DefaultPaymentMethod = QStringLiteral("ACCOUNT");
}

QString ProgressCustomerGatherer::countryCode(const QString& field) const
{
    const QString code = withoutBlanks(field);
    if (code.isEmpty())
        return m_options.defaultCountryCode;
    // For example, " uk " gives GB, while "fr" stays "fr" with its case kept.
    return code.compare(QLatin1String("UK"), Qt::CaseInsensitive) == 0 ? QStringLiteral("GB") : code;
}

void ProgressCustomerGatherer::takeInvoiceAddress(const ProgressControlLine& line)
{
    m_customer.CountryCode = countryCode(line.field(10));
    // The NULL test ignores blanks, but a real postcode is kept with its blanks.
    m_customer.Postcode = readsNull(withoutBlanks(line.field(1))) ? QStringLiteral(".") : line.field(1);
    const QStringList lines = fiveLines(line.field(2));
    QStringList kept;
    // With company "Acme", the lines "Acme", "1 High St", "", "Leeds", "" give "1 High St" and
    // "Leeds" joined by kCrLf.
    for (int i = lines.at(0) == m_companyName ? 1 : 0; i < kAddressLines; ++i) {
        if (!lines.at(i).isEmpty())
            kept.append(lines.at(i));
    }
    m_customer.Address = kept.join(kCrLf);
    // useAddressDescription takes precedence. The title option uses the first line even when it is
    // the company name.
    if (m_options.useAddressDescription)
        m_customer.AddressDescription = QStringLiteral("0");
    else if (!m_options.firstFieldForAddressTitle)
        m_customer.AddressDescription = QStringLiteral("Default");
    else
        m_customer.AddressDescription = lines.at(0);
}

CustomerRecord ProgressCustomerGatherer::deliveryAddress(const ProgressControlLine& line) const
{
    CustomerRecord address;
    address.AccountCode = line.key;
    address.CountryCode = countryCode(line.field(10));
    // Here the field is tested with its blanks, unlike the invoice postcode.
    address.Postcode = readsNull(line.field(1)) ? QStringLiteral(".") : line.field(1);
    address.DeliveryBranchCode = line.field(4);
    const QStringList lines = fiveLines(line.field(2));
    // If the first line equals the company name from the latest account line, it is skipped and
    // each later line moves up one field.
    if (lines.at(0) == m_companyName) {
        address.Address1 = lines.at(1);
        address.Address2 = lines.at(2);
        address.City = lines.at(3);
        address.County = lines.at(4);
    } else {
        address.Address1 = lines.at(0);
        address.Address2 = lines.at(1);
        address.City = lines.at(2);
        const QString& county = lines.at(3);
        const QString& lastLine = lines.at(4);
        address.County = !county.isEmpty() && !lastLine.isEmpty() ? county + QStringLiteral(", ") + lastLine
                         : !county.isEmpty()                      ? county
                                                                  : lastLine;
    }
    if (m_options.firstFieldForAddressTitle)
        address.AddressDescription = lines.at(0);
    return address;
}

} // namespace quorvel
