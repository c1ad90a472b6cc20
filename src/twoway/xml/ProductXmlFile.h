#pragma once
// Reading a product file of the XML link: every element named "Product", at
// any depth, in document order, is one product. Its child elements (and
// those of its "Price" block) fill a ProductImportRecord by name, exactly as
// written; any other child is passed over. A later element of a name
// replaces the earlier value, but for LongDescription, whose texts are joined
// with CR LF.
//
// Values are the element's text, trimmed. Numbers are read with "." as the
// decimal separator; a value that is no number gives the field's stand-in:
// Weight 0, Recycled "0", PackSize 1, UnitSell and UnitCost 0, TaxCode 1.
// An empty BOSSFCode is "0". UnitSell and UnitCost are rounded to two
// decimals. Texts stay as written: the product import stores them in the
// shop's form itself.

#include "core/Status.h"
#include "webdb/ProductImportRecord.h"

#include <QByteArray>
#include <QDomDocument>
#include <QDomNodeList>
#include <QString>

namespace quorvel {

class ProductXmlFile {
public:
    // Parses the whole file. False, with the parser's reason (and where it
    // stopped), when it is not well-formed XML.
    bool load(const QByteArray& bytes, QString& reason);

    int productCount() const { return m_products.size(); }

    // Fills `product` (from blank) from product number `index` (from 0).
    // Fails when a number does not fit its field (a pack size beyond 32 bits,
    // a tax code beyond 16 bits); `product` then holds what was read before.
    Status read(int index, ProductImportRecord& product) const;

private:
    QDomDocument m_document;
    QDomNodeList m_products;
};

} // namespace quorvel
