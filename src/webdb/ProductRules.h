#pragma once
// The values the product import derives from a back-office product before it
// writes it: the VAT and recycled flags, the brand, the ISPC category code
// and the image name, each by the rule of the road (new product or amended
// one). None touches the database.

#include "core/Status.h"
#include "webdb/ProductImportRecord.h"

#include <QString>
#include <optional>

namespace quorvel {

struct AppState;

// Success when the record can be written: a tax code of 0..15 and a Recycled
// text that is empty or a number. The failure, a refusal of the data
// (isWebDataRefusal), names the field and value.
Status checkProductRecord(const ProductImportRecord& product);

// 1 when the VAT table's entry for the tax code is not 0, else 0. The tax
// code must have passed checkProductRecord.
int vatFlag(const AppState& state, const ProductImportRecord& product);

// Recycled read as a number equals 1 ("" is not recycled).
bool isRecycled(const ProductImportRecord& product);
// -1 for a recycled product, else 0, as the product tables store it.
inline int recycledFlag(const ProductImportRecord& product)
{
    return isRecycled(product) ? -1 : 0;
}

// The brand group of a new product: the brand id when it is digits only,
// else the shop's "no brand" group 801.
QString brandForInsert(const QString& brandId);
// The brand group of an amended product: the brand id when it is digits
// only, else nothing (the column is left as it is).
std::optional<QString> brandForAmend(const QString& brandId);

// A five-character code whose last character is not "0" ends in "0" instead
// ("12345" -> "12340"); any other code is returned as it is.
QString ispcFiveCharacterRule(const QString& code);
// The ISPC code of a new product: blanks removed; empty, not digits or "0"
// gives the general category "99900".
QString ispcForInsert(const QString& code);
// The ISPC code of an amended product: blanks removed; empty or not digits
// gives "99900". "0" stays "0": the product's category columns are then left
// as they are (see ispcIsSet).
QString ispcForAmend(const QString& code);
inline bool ispcIsSet(const QString& ispc)
{
    return ispc != QStringLiteral("0");
}

// The image name stored for a new product ("" for none): a name that is the
// sku followed by ".jpg", in any letter case, is the store's own copy and
// gets the store number in front ("12-ABC.jpg"); any other name stays.
QString imageForInsert(const ProductImportRecord& product, const QString& store, bool noImages);
// The image name stored for an amended product, or nothing to leave the
// image columns as they are: a name that is the sku once ".PNG", ".GIF" and
// ".JPG" (upper case only) are taken out gets the store number in front.
std::optional<QString> imageForAmend(const ProductImportRecord& product, const QString& store, bool noImages);

} // namespace quorvel
