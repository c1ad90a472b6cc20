#pragma once
// One back-office product as a product link hands it to the product import
// (UpdateTirovanProduct, webdb/ProductImport.h). A plain value type; a
// default-constructed record is blank (texts empty, numbers 0).
//
// Texts are held exactly as the back office gives them. The import puts
// them into the shop in the shop's stored form ("'" kept as "&#39;") itself,
// once, so a link must not escape them: an escaped text would be stored
// escaped twice.

#include <QString>
#include <array>
#include <cstdint>

namespace quorvel {

// Most quantity breaks one product carries; entries past it are not written.
inline constexpr int kMaxQtyBreaks = 50;

struct QtyBreakEntry {
    int16_t Quantity = 0;
    double UnitDiscount = 0.0; // discount per unit; stored with four decimals

    bool operator==(const QtyBreakEntry&) const = default;
};

struct ProductImportRecord {
    QString ProductCode;      // the sku
    QString ShortDescription; // description, short description and search text
    QString LongDescription;  // details
    int16_t TaxCode = 0;      // 0..15, index into AppState::VatRateTable; any other value fails the product
    double UnitSell = 0.0;    // price, list price, business price and RRP
    double UnitCost = 0.0;
    uint8_t Inactive = 0; // not 0: withdrawn, stored inactive when amended
    // Entries 1..QtyBreakCount are used (at most kMaxQtyBreaks); entry 0 stays blank.
    std::array<QtyBreakEntry, kMaxQtyBreaks + 1> QtyBreaks{};
    int16_t QtyBreakCount = 0;
    QString ManufacturesCode;
    QString DiscountLetter; // also the catalogue's price matrix
    double Weight = 0.0;
    QString ImageName;   // image file name; "" = no image
    QString SpicersCode; // wholesaler codes
    QString KingFieldCode;
    QString BOSSFCode; // ISPC category code, five digits; the import writes its own form back
    int32_t PackSize = 0;
    QString Recycled;               // a number: 1 = recycled; "" = not; text that is no number fails the product
    QString ExtraText;              // extra content text; "" leaves the product's content alone
    QString BrandId;                // digits only names a brand; anything else means none
    uint8_t CalcQtyBreakPrices = 0; // not 0: breaks are priced by calculation (none is configured: 0)
    int16_t OnOffer = 0;            // 1 = on the offer list (read only when the import keeps the offer list)

    bool operator==(const ProductImportRecord&) const = default;
};

} // namespace quorvel
