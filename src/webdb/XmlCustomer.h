#pragma once
// One customer of an XML link customer file with what it brings along, as
// the file reader gives it and the web database writers take it.

#include "platform/CustomerRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel {

// One customer of the file with what it brings along. Lists hold their
// entries from index 0, in file order.
struct XmlCustomer {
    // Name: FirstName, then " " and each LastName. ReceiveNewsletter 1 only
    // for "Y" exactly; Active "-1" only for "Y" exactly, else "0". The
    // invoice address fills AddressDescription, Address1..County, Postcode
    // and CountryCode, and Address: Address1, then CR LF and each further
    // line (Address2, Address3, City, County, in file order). A CountryCode
    // that is "UK" in any case is "GB"; any other stays as read.
    // A DefaultPaymentMethod that is missing or only blanks is "Account".
    // DeliveryAddressRefs holds its one empty element.
    CustomerRecord record;
    // Each with Code, Description (Description or Name, the later one) and
    // Active 1.
    CostCentreList costCentres;
    // DiscountPercentage read as a number with "." as the decimal separator.
    DiscountMatrixList discounts;
    // Each with the customer's AccountCode as read when the block starts,
    // AddressDescription, Address1..County, Postcode, CountryCode (as the
    // invoice address) and DeliveryBranchCode; Address stays empty.
    QList<CustomerRecord> deliveryAddresses;
    // Each starting with the customer's ReceiveNewsletter as read so far;
    // its own RECEIVENEWSLETTER is 1 for "Y" in any case; Active as read.
    QList<CustomerRecord> otherUsers;
    // The group contracts the customer belongs to, by name.
    QStringList groupContracts;
};

} // namespace quorvel
