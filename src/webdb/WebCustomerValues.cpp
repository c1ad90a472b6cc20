/*
 * Turns a back-office customer record into the values that the web shop's customer, user and
 * address tables hold: names split, addresses folded into four lines, and codes mapped to the
 * shop's numbers. Writers call the free functions on their own. WebCustomerFields gathers them
 * once for one customer, taking its lines either from the separate address fields or from the CR
 * LF joined Address.
 */
#include "webdb/WebCustomerValues.h"

#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "platform/CustomerRecord.h"

#include <QStringList>

namespace quorvel {

ContactName splitContactName(const QString& name)
{
    // Each title is removed wherever it occurs, not only at the start: "Mrs Jane Ann Smith"
    // becomes "Jane Ann Smith", which gives first name "Jane" and last name "Ann Smith".
    static const char* const kTitles[] = {"Mr ",  "Mrs ",  "Miss ",  "Ms ",  "Dr ",
                                          "Mr. ", "Mrs. ", "Miss. ", "Ms. ", "Dr. "};
    QString clean = name;
    for (const char* title : kTitles)
        clean.remove(QLatin1String(title), Qt::CaseSensitive);
    // Empty parts are kept, so a double blank yields an empty word that counts among the three
    // last-name words. An empty name gives two empty texts.
    const QStringList words = clean.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    return {words.value(0), words.mid(1, 3).join(QLatin1Char(' '))};
}

QString deliveryAddressDescription(const CustomerRecord& address, const Settings& settings, bool postcodeLast)
{
    if (settings.chkProgressUseAddressDescription == QLatin1String("1"))
        return address.DeliveryBranchCode;
    if (!isBlankText(address.AddressDescription))
        return address.AddressDescription;
    if (postcodeLast && isBlankText(address.CompanyName))
        return address.Postcode;
    return address.CompanyName;
}

bool keyDeliveryAddressByReference(const Settings& settings, bool progressRoad)
{
    return progressRoad || settings.cmbSystem == QLatin1String("Horizon");
}

int genderNumber(const QString& gender)
{
    if (gender == QLatin1String("M"))
        return 1;
    if (gender == QLatin1String("F"))
        return 2;
    return 0;
}

QString webSecondAddressLine(const QString& address2, const QString& address3)
{
    if (isBlankText(address3))
        return address2;
    if (isBlankText(address2))
        return address3;
    return address2 + QStringLiteral(", ") + address3;
}

WebAddressLines webAddressLines(const QString& address)
{
    const QStringList split = address.split(kCrLf);
    WebAddressLines out;
    if (split.size() <= 4) {
        for (int i = 0; i < 4; ++i)
            out.lines[i] = split.value(i);
        return out;
    }
    const qsizetype n = split.size();
    out.lines[0] = split.first();
    for (qsizetype i = 1; i < n - 2; ++i)
        out.lines[1] = webSecondAddressLine(out.lines[1], split.at(i));
    out.lines[2] = split.at(n - 2);
    out.lines[3] = split.at(n - 1);
    return out;
}

QString webCountryCode(const QString& code, const QString& defaultCode)
{
    const QString chosen = isBlankText(code) ? defaultCode : code;
    // A blank code with default "uk" also becomes "GB", because the check runs on the chosen code.
    return chosen.toUpper() == QLatin1String("UK") ? QStringLiteral("GB") : chosen;
}

WebCustomerFields::WebCustomerFields(const CustomerRecord& c, bool useAddressFields)
    : name(splitContactName(c.Name)), type(c.DefaultPaymentMethod.toUpper() == QLatin1String("ACCOUNT") ? 2 : 1),
      newsletter(c.ReceiveNewsletter == 1 ? -1 : 0), enforcePO(c.EnforcePONumber == 1 ? -1 : 0),
      gender(c.Gender == QLatin1String("M")   ? 1
             : c.Gender == QLatin1String("F") ? 2
                                              : 0),
      description(isBlankText(c.AddressDescription) ? c.CompanyName : c.AddressDescription),
      password(isBlankText(c.Password) ? c.AccountCode : c.Password)
{
    if (useAddressFields) {
        lines[0] = c.Address1;
        lines[1] = webSecondAddressLine(c.Address2, c.Address3);
        lines[2] = c.City;
        lines[3] = c.County;
    } else {
        // Without the separate fields the lines come from Address through webAddressLines, so an
        // address of more than four lines still fits the four columns.
        setLines(c.Address);
    }
}

void WebCustomerFields::setLines(const QString& address)
{
    const WebAddressLines split = webAddressLines(address);
    for (int i = 0; i < 4; ++i)
        lines[i] = split.lines[i];
}

} // namespace quorvel
