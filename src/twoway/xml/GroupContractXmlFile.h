#pragma once
// Reading a group-contract file: an XML document whose first element named
// "GroupContractID", at any depth, names the group contract, and whose
// elements named "ContractDetails", at any depth and in document order, each
// give one product's net price: the texts of their child elements
// "ProductCode" and "SellNet" (a later child of the same name replaces an
// earlier one; other children are passed over). Names are compared exactly,
// letter case included. The document is read by the XML link's shared
// loader, under its limits.

#include <QByteArray>
#include <QList>
#include <QString>

namespace quorvel {

struct GroupContractPrice {
    QString productCode;
    QString sellNet; // as read; the import takes only a number

    bool operator==(const GroupContractPrice&) const = default;
};

struct GroupContractXmlFile {
    // The text of the first GroupContractID element; "" when there is none.
    QString contractName;
    QList<GroupContractPrice> prices;

    // Parses `bytes`. False, with the parser's reason and where it stopped,
    // when it is not well-formed XML (or the loader refuses it); the file
    // then has no name and no prices.
    bool load(const QByteArray& bytes, QString& reason);
};

} // namespace quorvel
