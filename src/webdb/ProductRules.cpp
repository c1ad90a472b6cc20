/*
 * Pure rules that turn a back-office record into the values the insert and amend roads store. They
 * read only the record, the store text and the VAT table. checkProductRecord must pass first,
 * because vatFlag indexes the VAT table with the tax code unchecked.
 */
#include "webdb/ProductRules.h"

#include "core/AppState.h"
#include "core/Numbers.h"
#include "core/TextHelpers.h"
#include "webdb/WebWriteFailure.h"

#include <type_traits>

namespace quorvel {

namespace {

const QString kGeneralIspc = QStringLiteral("99900");
const QString kNoBrand = QStringLiteral("801");

QString withoutBlanks(const QString& text)
{
    QString out = text;
    out.remove(QLatin1Char(' '));
    return out;
}

QString storePrefixed(const QString& store, const QString& image)
{
    return store + QLatin1Char('-') + image;
}

} // namespace

Status checkProductRecord(const ProductImportRecord& product)
{
    // The upper bound is the VAT table's declared length, so a tax code of 16 fails here instead
    // of reading past the table in vatFlag.
    if (product.TaxCode < 0 || product.TaxCode >= int(std::extent_v<decltype(AppState::VatRateTable)>))
        return webDataRefusal(QStringLiteral("tax code %1 is not one of 0 to 15").arg(product.TaxCode));
    if (!product.Recycled.isEmpty() && !parseNumber(product.Recycled))
        return webDataRefusal(QStringLiteral("the recycled value \"%1\" is not a number").arg(product.Recycled));
    return Status::success();
}

int vatFlag(const AppState& state, const ProductImportRecord& product)
{
    return state.VatRateTable[product.TaxCode] != 0.0 ? 1 : 0;
}

bool isRecycled(const ProductImportRecord& product)
{
    const std::optional<double> n = parseNumber(product.Recycled);
    // This is a numeric comparison: "1" is recycled, "2" is not, and "" gives no number.
    return n && *n == 1.0;
}

QString brandForInsert(const QString& brandId)
{
    return isDigitsOnly(brandId) ? brandId : kNoBrand;
}

std::optional<QString> brandForAmend(const QString& brandId)
{
    if (isDigitsOnly(brandId))
        return brandId;
    return std::nullopt;
}

QString ispcFiveCharacterRule(const QString& code)
{
    if (code.size() == 5 && code.at(4) != QLatin1Char('0'))
        return code.left(4) + QLatin1Char('0');
    return code;
}

QString ispcForInsert(const QString& code)
{
    const QString ispc = withoutBlanks(code);
    // Blanks are stripped first, so " 0 " also becomes "0" and then the general code.
    if (!isDigitsOnly(ispc) || ispc == QStringLiteral("0"))
        return kGeneralIspc;
    return ispc;
}

QString ispcForAmend(const QString& code)
{
    const QString ispc = withoutBlanks(code);
    return isDigitsOnly(ispc) ? ispc : kGeneralIspc;
}

QString imageForInsert(const ProductImportRecord& product, const QString& store, bool noImages)
{
    if (noImages || isBlankText(product.ImageName))
        return QString();
    // The names are compared in upper case but the name keeps its own case: with sku "AB1" and
    // store "12", "ab1.JPG" becomes "12-ab1.JPG".
    if (product.ImageName.toUpper() == (product.ProductCode + QStringLiteral(".jpg")).toUpper())
        return storePrefixed(store, product.ImageName);
    return product.ImageName;
}

std::optional<QString> imageForAmend(const ProductImportRecord& product, const QString& store, bool noImages)
{
    if (noImages || isBlankText(product.ImageName))
        return std::nullopt;
    QString bare = product.ImageName;
    // remove drops every occurrence, not only a trailing one, and only in upper case: "AB1.JPG"
    // matches sku "AB1", but "AB1.jpg" is returned unchanged.
    for (const char* extension : {".PNG", ".GIF", ".JPG"})
        bare.remove(QLatin1String(extension), Qt::CaseSensitive);
    if (bare == product.ProductCode)
        return storePrefixed(store, product.ImageName);
    return product.ImageName;
}

} // namespace quorvel
