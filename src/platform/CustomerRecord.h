#pragma once
// One customer, contact or postal address as it travels through the program:
// filled from a back-office source, from the platform's JSON or from a web
// order, and read by the web database writers, the REST calls and every order
// writer. A plain value type: copying copies every text and list.

#include <QString>
#include <QStringList>
#include <QList>
#include <cstdint>

namespace quorvel {

// One cost centre of a customer.
struct CostCentreEntry {
    QString Code;
    QString Description;
    uint8_t Active = 0; // 1 keeps or creates it on the platform, 0 deletes it

    bool operator==(const CostCentreEntry&) const = default;
};

struct CustomerRecord {
    QString AccountCode; // back-office account
    QString Name;        // contact or address name
    QString Address;     // whole postal address, parts joined by CR LF
    QString Postcode;
    QString Telephone;
    QString Email; // may hold several addresses separated by ";"
    QString Fax;
    QString Mobile;
    QString CompanyName;
    QString Gender;               // "M", "F" or empty
    QString DefaultPaymentMethod; // "ACCOUNT" (any case) buys on account
    QString CustomerStatus;
    uint8_t TaxExempt = 0;
    QStringList DeliveryAddressRefs;
    QString CountryName;
    QString CountryCode; // upper case, "UK" held as "GB"
    uint8_t ReceiveNewsletter = 0;
    QString WebCustomerId;
    QString Address1;
    QString Address2; // may hold several lines joined by CR LF
    QString Address3;
    QString City;
    QString County;
    QString WebAddressId;
    QString AddressTitle;
    QString Password;
    QString Active; // "-1" or "0"
    QString AddressDescription;
    QString DeliveryBranchCode;
    QString UserDeliveryAddressId;
    QString FirstName;
    QString LastName;
    uint8_t EnforcePONumber = 0;

    bool operator==(const CustomerRecord&) const = default;
};

// The blank template every filler copies over its working record first, so
// nothing of an earlier customer, address or order survives into the next.
inline const CustomerRecord gBlankCustomerRecord{};

// The customer's cost centres travel beside the record in a list of their own.
using CostCentreList = QList<CostCentreEntry>;

// One discount of a customer's discount matrix: a percentage off the
// products of a discount letter, of a discount type and in a catalogue
// (the shop's codes for both; a blank catalogue means the shop's main one).
struct DiscountMatrixEntry {
    QString DiscountLetter;
    double DiscountPercentage = 0.0;
    QString DiscountType;
    QString DiscountCatalogue;

    bool operator==(const DiscountMatrixEntry&) const = default;
};
using DiscountMatrixList = QList<DiscountMatrixEntry>;

// One web user that a customer writer created, handed back to the import
// that asked for the customer (the password as the back office stored it).
struct NewWebUserEntry {
    QString Name;
    QString Email;
    QString Password;

    bool operator==(const NewWebUserEntry&) const = default;
};
using NewWebUserList = QList<NewWebUserEntry>;

// The country-code rule every filler applies: upper case, "UK" becomes "GB".
QString NormaliseCountryCode(const QString& code);

} // namespace quorvel
