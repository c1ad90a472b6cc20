/*
 * Turns a group-contract file's bytes into its contract name and price list. The shared loader
 * parses the document and gathers the ContractDetails elements, and load then reads the name and
 * each detail's two child texts into the public fields.
 */
#include "twoway/xml/GroupContractXmlFile.h"

#include "twoway/xml/XmlFileElements.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>

namespace quorvel {

bool GroupContractXmlFile::load(const QByteArray& bytes, QString& reason)
{
    // Cleared first so that a failed load leaves no name or prices from an earlier call.
    contractName.clear();
    prices.clear();
    QDomDocument document;
    QDomNodeList details;
    if (!loadXmlFileElements(bytes, QStringLiteral("ContractDetails"), document, details, reason))
        return false;
    const QDomNodeList names = document.elementsByTagName(QStringLiteral("GroupContractID"));
    if (!names.isEmpty())
        contractName = names.item(0).toElement().text();
    for (int i = 0; i < details.size(); ++i) {
        GroupContractPrice price;
        const QDomElement detail = details.item(i).toElement();
        for (QDomElement e = detail.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (e.tagName() == QLatin1String("ProductCode"))
                price.productCode = e.text();
            else if (e.tagName() == QLatin1String("SellNet"))
                price.sellNet = e.text();
        }
        // Appended even when neither child is present, so such a detail gives an empty entry,
        // which the import passes over.
        prices.append(price);
    }
    return true;
}

} // namespace quorvel
