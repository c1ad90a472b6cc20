#pragma once
// Values that the customer and address writers derive from a back-office
// record before they write it into the web database.

#include <QString>

namespace quorvel {

struct CustomerRecord;
struct Settings;

struct ContactName {
    QString first;
    QString last;
};

// The web first and last name of a contact name: the titles "Mr ", "Mrs ",
// "Miss ", "Ms ", "Dr " and the same with a point ("Mr. " ...) are removed
// wherever they stand (exact case); the rest is split at single blanks, the
// first word is the first name and words 2 to 4, joined by one blank, the last
// name; further words are dropped.
ContactName splitContactName(const QString& name);

// The description (title) of a delivery address: the DeliveryBranchCode when
// chkProgressUseAddressDescription is "1"; otherwise AddressDescription
// unless blank; otherwise CompanyName, and, when `postcodeLast` (the
// platform's title), Postcode when CompanyName is blank too.
QString deliveryAddressDescription(const CustomerRecord& address, const Settings& settings, bool postcodeLast);

// Whether an existing delivery address is known by its back-office
// reference (the Progress road, and every road when the back office is
// "Horizon") rather than by its description.
bool keyDeliveryAddressByReference(const Settings& settings, bool progressRoad);

// The second line of a web address (the shop's address1 column) for the
// lines Address2 and Address3: the shop's address tables have no column for
// a third line, so a non-blank Address3 is joined to the second ("Address2,
// Address3", or Address3 alone when Address2 is blank) rather than lost.
QString webSecondAddressLine(const QString& address2, const QString& address3);

// A user's gender as the shop's users table keeps it: 1 for "M", 2 for "F",
// 0 for anything else.
int genderNumber(const QString& gender);

// The four address columns (address, address1, city, state) of a whole
// address given as lines joined by CR LF: lines 1 to 4 in that order; an
// address of more than four lines keeps its first line and its last two,
// and the lines between are joined, ", " apart, into the second, so that
// no line is lost.
struct WebAddressLines {
    QString lines[4];
};
WebAddressLines webAddressLines(const QString& address);

// The country code a web address gets: `defaultCode` when `code` is blank,
// then "UK" (any case) as "GB"; any other code as it stands.
QString webCountryCode(const QString& code, const QString& defaultCode);

// A customer's values as the web tables hold them, worked out once: its
// name split, the customer type (2 buys on account, else 1), newsletter and
// EnforcePONumber (-1 yes, 0 no), gender (1 M, 2 F, else 0), the default
// address's four lines (address, address1, city, state) and description
// (the company when blank), and each new user's password (the account
// when blank). `useAddressFields`: the lines are Address1, the second line
// (webSecondAddressLine), City and County; else the lines of Address.
struct WebCustomerFields {
    ContactName name;
    int type = 1;
    int newsletter = 0;
    int enforcePO = 0;
    int gender = 0;
    QString lines[4];
    QString description;
    QString password;

    WebCustomerFields(const CustomerRecord& c, bool useAddressFields);
    void setLines(const QString& address);
};

} // namespace quorvel
