/*
 * Reads back-office customer XML. load parses the bytes and gathers the Customer elements;
 * read(index) then turns one of them into an XmlCustomer: a CustomerRecord plus its cost centres,
 * discount rows, delivery addresses, other users and group contract ids. Child elements match by
 * exact tag name, except the postcode and newsletter names, which match in any letter case. Number
 * problems do not stop reading: the first one is kept and returned as the Status. load must
 * succeed before read, and index must lie within the Customer elements found.
 */
#include "twoway/xml/CustomerXmlFile.h"

#include "core/Numbers.h"
#include "core/TextHelpers.h"
#include "twoway/xml/XmlElementTree.h"

namespace quorvel {

namespace {

bool isNamed(const XmlElement& e, const char* name)
{
    return e.tagName() == QLatin1String(name);
}

// The two names the back offices write in any letter case.
bool isNamedInAnyCase(const XmlElement& e, const char* upperName)
{
    // Compared after toUpper, so "Postcode", "POSTCODE" and "postcode" all match; upperName must
    // already be upper case.
    return e.tagName().toUpper() == QLatin1String(upperName);
}

QString countryCode(const QString& text)
{
    // Only "UK", in any case, becomes "GB"; every other code is kept as written.
    return text.toUpper() == QLatin1String("UK") ? QStringLiteral("GB") : text;
}

// The first problem of a customer is the one reported; reading goes on so
// that the report can name the customer's account whatever its position.
class Problems {
public:
    void notANumber(const QString& element, const QString& text)
    {
        if (m_first.isEmpty())
            m_first = element + QStringLiteral(" \"") + text + QStringLiteral("\" is not a number");
    }
    Status status() const { return m_first.isEmpty() ? Status::success() : Status::failure(m_first); }

private:
    QString m_first;
};

void readCostCentre(const XmlElement& block, CostCentreEntry& entry)
{
    for (XmlElement e = block.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (isNamed(e, "Code"))
            entry.Code = e.text();
        else if (isNamed(e, "Description") || isNamed(e, "Name"))
            entry.Description = e.text();
    }
    // Set whatever the block holds. A later Code, Description or Name element overwrites an
    // earlier one.
    entry.Active = 1;
}

void readDiscount(const XmlElement& block, DiscountMatrixEntry& entry, Problems& problems)
{
    for (XmlElement e = block.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (isNamed(e, "DiscountLetter")) {
            entry.DiscountLetter = e.text();
        } else if (isNamed(e, "DiscountPercentage")) {
            const std::optional<double> n = parseNumber(e.text());
            // An unreadable percentage leaves the field as it was and records the problem; the
            // block is still read to its end.
            if (n)
                entry.DiscountPercentage = *n;
            else
                problems.notANumber(e.tagName(), e.text());
        } else if (isNamed(e, "DiscountType")) {
            entry.DiscountType = e.text();
        } else if (isNamed(e, "DiscountCatalogue")) {
            entry.DiscountCatalogue = e.text();
        }
    }
    // Checked once the block is read: a later element replaces an earlier one.
    if (!parseNumber(entry.DiscountType))
        problems.notANumber(QStringLiteral("DiscountType"), entry.DiscountType);
    // Only a non-blank catalogue must be a number, while the type is checked whether blank or not.
    if (!isBlankText(entry.DiscountCatalogue) && !parseNumber(entry.DiscountCatalogue))
        problems.notANumber(QStringLiteral("DiscountCatalogue"), entry.DiscountCatalogue);
}

// The address lines shared by the invoice and delivery addresses; false
// when `e` is none of them.
bool readAddressLine(const XmlElement& e, CustomerRecord& a)
{
    // Each element fills at most one field. CountryCode passes through countryCode, so "uk" is
    // stored as "GB".
    if (isNamed(e, "Description"))
        a.AddressDescription = e.text();
    else if (isNamed(e, "Address1"))
        a.Address1 = e.text();
    else if (isNamed(e, "Address2"))
        a.Address2 = e.text();
    else if (isNamed(e, "Address3"))
        a.Address3 = e.text();
    else if (isNamed(e, "City"))
        a.City = e.text();
    else if (isNamed(e, "County"))
        a.County = e.text();
    else if (isNamedInAnyCase(e, "POSTCODE"))
        a.Postcode = e.text();
    else if (isNamed(e, "CountryCode"))
        a.CountryCode = countryCode(e.text());
    else
        return false;
    return true;
}

void readInvoiceAddress(const XmlElement& block, CustomerRecord& c)
{
    // For example, Address1 "1 High St", City "Leeds" and County "Yorks" give Address "1 High St"
    // CR LF "Leeds" CR LF "Yorks"; a second Address1 starts it over.
    for (XmlElement e = block.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (!readAddressLine(e, c))
            continue;
        // The whole address as lines: Address1 starts it anew, the other
        // lines but the postcode and country are added below.
        if (isNamed(e, "Address1"))
            c.Address = e.text();
        else if (isNamed(e, "Address2") || isNamed(e, "Address3") || isNamed(e, "City") || isNamed(e, "County"))
            c.Address += kCrLf + e.text();
    }
}

CustomerRecord readDeliveryAddress(const XmlElement& block, const CustomerRecord& customer)
{
    CustomerRecord a;
    // Copies the account code read before this block; a BackOfficeAccount element that comes later
    // in the customer is not seen here.
    a.AccountCode = customer.AccountCode;
    for (XmlElement e = block.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        // DeliveryBranchCode is checked only when the element is no address line; any other
        // element is ignored.
        if (!readAddressLine(e, a) && isNamed(e, "DeliveryBranchCode"))
            a.DeliveryBranchCode = e.text();
    }
    return a;
}

// The person fields a customer and its other users share; false when `e` is
// none of them.
bool readPersonField(const XmlElement& e, CustomerRecord& p)
{
    // FirstName sets the name and LastName appends a space and the last name: "Ann" then "Lee"
    // gives "Ann Lee". A LastName with no FirstName before it leaves a leading space.
    if (isNamed(e, "FirstName"))
        p.Name = e.text();
    else if (isNamed(e, "LastName"))
        p.Name += QLatin1Char(' ') + e.text();
    else if (isNamed(e, "CompanyName"))
        p.CompanyName = e.text();
    else if (isNamed(e, "Telephone"))
        p.Telephone = e.text();
    else if (isNamed(e, "Email"))
        p.Email = e.text();
    else if (isNamed(e, "Fax"))
        p.Fax = e.text();
    else if (isNamed(e, "Mobile"))
        p.Mobile = e.text();
    else if (isNamed(e, "Password"))
        p.Password = e.text();
    else if (isNamed(e, "Gender"))
        p.Gender = e.text();
    else
        return false;
    return true;
}

CustomerRecord readOtherUser(const XmlElement& block, const CustomerRecord& customer)
{
    CustomerRecord u;
    // Starts from the customer's newsletter choice as read so far; the user's own element
    // overrides it.
    u.ReceiveNewsletter = customer.ReceiveNewsletter;
    for (XmlElement e = block.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (readPersonField(e, u))
            continue;
        if (isNamedInAnyCase(e, "RECEIVENEWSLETTER"))
            u.ReceiveNewsletter = e.text().toUpper() == QLatin1String("Y") ? 1 : 0;
        else if (isNamed(e, "Active"))
            u.Active = e.text();
    }
    return u;
}

} // namespace

bool CustomerXmlFile::load(const QByteArray& bytes, QString& reason)
{
    // Cleared first, so a failed load leaves no elements of the previous file for read.
    m_customers.clear();
    if (!m_tree.load(bytes, reason))
        return false;
    m_customers = m_tree.elementsByTagName(QStringLiteral("Customer"));
    return true;
}

Status CustomerXmlFile::read(int index, XmlCustomer& customer) const
{
    // Reset, so nothing of a previous read carries over into this customer.
    customer = XmlCustomer();
    CustomerRecord& c = customer.record;
    c.DeliveryAddressRefs = QStringList{QString()};
    Problems problems;
    const XmlElement element = m_customers.at(index);
    for (XmlElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (readPersonField(e, c))
            continue;
        if (isNamed(e, "BackOfficeAccount")) {
            c.AccountCode = e.text();
        } else if (isNamed(e, "DefaultPaymentMethod")) {
            c.DefaultPaymentMethod = e.text();
        } else if (isNamedInAnyCase(e, "RECEIVENEWSLETTER")) {
            // Only exactly "Y" counts as yes here; "y" gives 0.
            c.ReceiveNewsletter = e.text() == QLatin1String("Y") ? 1 : 0;
        } else if (isNamed(e, "Active")) {
            // Stored as "-1" for "Y" and "0" for any other text.
            c.Active = e.text() == QLatin1String("Y") ? QStringLiteral("-1") : QStringLiteral("0");
        } else if (isNamed(e, "CostCentre")) {
            // emplace_back adds the entry before the block fills it, so even a block with no known
            // children gives an active entry.
            readCostCentre(e, customer.costCentres.emplace_back());
        } else if (isNamed(e, "InvoiceAddress")) {
            readInvoiceAddress(e, c);
        } else if (isNamed(e, "DiscountMatrix")) {
            readDiscount(e, customer.discounts.emplace_back(), problems);
        } else if (isNamed(e, "DeliveryAddress")) {
            customer.deliveryAddresses.append(readDeliveryAddress(e, c));
        } else if (isNamed(e, "OtherUser")) {
            customer.otherUsers.append(readOtherUser(e, c));
        } else if (isNamed(e, "GroupContracts")) {
            // Only ContractID children directly under GroupContracts are taken, each text appended
            // in order.
            for (XmlElement id = e.firstChildElement(QStringLiteral("ContractID")); !id.isNull();
                 id = id.nextSiblingElement(QStringLiteral("ContractID")))
                customer.groupContracts.append(id.text());
        }
    }
    // Applied after every element is read, so a blank or missing payment method becomes "Account"
    // wherever the element stood.
    if (isBlankText(c.DefaultPaymentMethod))
        c.DefaultPaymentMethod = QStringLiteral("Account");
    // The record is complete even when a problem is returned; the caller gets both.
    return problems.status();
}

} // namespace quorvel
