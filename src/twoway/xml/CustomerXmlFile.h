#pragma once
// Reading a customer file of the XML link. Every element named "Customer",
// at any depth, in document order, is one customer; its child elements, and
// those of its blocks, fill a CustomerRecord and five lists:
//
//   Customer: BackOfficeAccount, DefaultPaymentMethod, FirstName, LastName,
//     CompanyName, Telephone, Email, Fax, Mobile, RECEIVENEWSLETTER,
//     Password, Gender, Active, and the blocks
//   CostCentre (repeatable): Code, Description, Name
//   InvoiceAddress: Description, Address1, Address2, Address3, City, County,
//     POSTCODE, CountryCode
//   DiscountMatrix (repeatable): DiscountLetter, DiscountPercentage,
//     DiscountType, DiscountCatalogue
//   DeliveryAddress (repeatable): the InvoiceAddress children and
//     DeliveryBranchCode
//   OtherUser (repeatable): FirstName, LastName, CompanyName, Telephone,
//     Email, Fax, Mobile, RECEIVENEWSLETTER, Password, Gender, Active
//   GroupContracts: ContractID (repeatable)
//
// Names are compared exactly, letter case included, except RECEIVENEWSLETTER
// and POSTCODE, which match in any case; anything else is passed over. A
// value is the element's text exactly as the parser gives it (blanks kept).
// A later simple element replaces an earlier one, except LastName, which is
// appended to the name after a blank; each block element adds a list entry.
// Elements read values that earlier ones set (the account, the name, the
// newsletter flag), so their order matters, as the fields below say.

#include "core/Status.h"
#include "platform/CustomerRecord.h"

#include "twoway/xml/XmlElementTree.h"
#include "webdb/XmlCustomer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel {

class CustomerXmlFile {
public:
    CustomerXmlFile() = default;
    // The customers point into the file's own tree.
    CustomerXmlFile(const CustomerXmlFile&) = delete;
    CustomerXmlFile& operator=(const CustomerXmlFile&) = delete;

    // Parses the whole file. False, with the parser's reason and where it
    // stopped, when it is not well-formed XML; the file then has no
    // customers.
    bool load(const QByteArray& bytes, QString& reason);

    int customerCount() const { return m_customers.size(); }

    // Fills `customer` (from blank) from customer number `index` (from 0).
    // The whole element is always read, so `customer` holds all it has even
    // when this fails. It fails, naming the element and its value, when a
    // discount's DiscountPercentage or DiscountType is not a number, or its
    // DiscountCatalogue is neither blank nor a number: the shop stores them
    // as numbers.
    Status read(int index, XmlCustomer& customer) const;

private:
    XmlElementTree m_tree;
    QList<XmlElement> m_customers;
};

} // namespace quorvel
