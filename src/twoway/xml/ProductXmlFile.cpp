/*
 * Reads a product file one product at a time. load parses the whole document once and keeps its
 * list of Product elements, and read turns one of them into a ProductImportRecord. Each child's
 * trimmed text is converted by the helpers here: numberIn for numbers, moneyIn for prices,
 * wholeNumberIn for whole-number fields, and readPrice for the nested Price block.
 */
#include "twoway/xml/ProductXmlFile.h"

#include "core/Numbers.h"
#include "core/TextHelpers.h"
#include "twoway/xml/XmlFileElements.h"

#include <QDomElement>

#include <cmath>
#include <optional>

namespace quorvel {

namespace {

QString valueOf(const QDomElement& element)
{
    return element.text().trimmed();
}

// A number as the file gives it; nothing when it is none (or beyond a double).
std::optional<double> numberIn(const QString& text)
{
    const std::optional<double> n = parseNumber(text);
    if (n && !std::isfinite(*n))
        return std::nullopt;
    return n;
}

Status overflow(const QString& element, const QString& text)
{
    return Status::failure(QStringLiteral("Overflow: ") + element + QStringLiteral(" \"") + text
                           + QStringLiteral("\" does not fit"));
}

// A whole-number field (PackSize, TaxCode): 1 when the text is no number, a
// failure when it does not fit the field.
template <typename T>
Status wholeNumberIn(const QString& element, const QString& text, std::optional<T> (*convert)(double), T& field)
{
    const std::optional<double> n = numberIn(text);
    // Example: TaxCode "abc" is no number and becomes 1; a number the converter cannot hold
    // returns nothing, which fails with the overflow text.
    const std::optional<T> value = n ? convert(*n) : std::optional<T>(1);
    if (!value)
        return overflow(element, text);
    field = *value;
    return Status::success();
}

double moneyIn(const QString& text)
{
    const std::optional<double> n = numberIn(text);
    // No number gives 0.0; any number goes through roundMoney.
    return n ? roundMoney(*n) : 0.0;
}

// Only UnitSell, UnitCost and TaxCode are read from the Price block; a failing TaxCode stops the
// block and the whole read.
Status readPrice(const QDomElement& price, ProductImportRecord& product)
{
    for (QDomElement e = price.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString name = e.tagName();
        const QString text = valueOf(e);
        if (name == QLatin1String("UnitSell")) {
            product.UnitSell = moneyIn(text);
        } else if (name == QLatin1String("UnitCost")) {
            product.UnitCost = moneyIn(text);
        } else if (name == QLatin1String("TaxCode")) {
            if (Status s = wholeNumberIn(name, text, toInt16, product.TaxCode); !s)
                return s;
        }
    }
    return Status::success();
}

} // namespace

bool ProductXmlFile::load(const QByteArray& bytes, QString& reason)
{
    // The document is kept as a member beside the node list taken from it, for the later read
    // calls.
    return loadXmlFileElements(bytes, QStringLiteral("Product"), m_document, m_products, reason);
}

Status ProductXmlFile::read(int index, ProductImportRecord& product) const
{
    // Reset first, so fields missing from this element keep their defaults instead of an earlier
    // product's values.
    product = ProductImportRecord();
    // An index out of range gives a null node, so the loop never runs and a blank record is
    // returned as success.
    const QDomElement element = m_products.item(index).toElement();
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString name = e.tagName();
        const QString text = valueOf(e);
        if (name == QLatin1String("ProductCode")) {
            product.ProductCode = text;
        } else if (name == QLatin1String("Weight")) {
            product.Weight = numberIn(text).value_or(0.0);
        } else if (name == QLatin1String("Recycled")) {
            // When the text is a number it is stored as written, not as the parsed value.
            product.Recycled = numberIn(text) ? text : QStringLiteral("0");
        } else if (name == QLatin1String("BOSSFCode")) {
            product.BOSSFCode = text.isEmpty() ? QStringLiteral("0") : text;
        } else if (name == QLatin1String("DiscountLetter")) {
            product.DiscountLetter = text;
        } else if (name == QLatin1String("KingFieldCode")) {
            product.KingFieldCode = text;
        } else if (name == QLatin1String("SpicersCode")) {
            product.SpicersCode = text;
        } else if (name == QLatin1String("ManufacturesCode")) {
            product.ManufacturesCode = text;
        } else if (name == QLatin1String("PackSize")) {
            if (Status s = wholeNumberIn(name, text, toInt32, product.PackSize); !s)
                return s;
        } else if (name == QLatin1String("Price")) {
            if (Status s = readPrice(e, product); !s)
                return s;
        } else if (name == QLatin1String("ShortDescription")) {
            product.ShortDescription = text;
        } else if (name == QLatin1String("LongDescription")) {
            // Example: texts "A" then "B" give "A", CR LF, "B". An empty first text adds no
            // separator, but an empty later text still adds one.
            product.LongDescription += (product.LongDescription.isEmpty() ? QString() : kCrLf) + text;
        }
    }
    return Status::success();
}

} // namespace quorvel
