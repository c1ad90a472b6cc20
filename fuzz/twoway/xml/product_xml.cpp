// Product files of the XML link: any bytes either fail to load with a reason
// or give products whose every number is one the import can write.

#include "FuzzInput.h"
#include "XmlLimitsCheck.h"
#include "core/Numbers.h"
#include "twoway/xml/ProductXmlFile.h"

#include <cmath>

using namespace quorvel;

// Each input is loaded twice, by the limit check and by the product file, and the two must agree
// before any product is read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    // True only when the document loads and keeps to the depth and entity limits, so the file must
    // refuse exactly what this refuses.
    const bool withinLimits = fuzz::loadsWithinLimits(bytes, QStringLiteral("Product"));
    ProductXmlFile file;
    QString reason;
    const bool loaded = file.load(bytes, reason);
    fuzz::require(loaded == withinLimits, "the file and its loader disagree on whether it loads");
    if (!loaded) {
        fuzz::require(!reason.isEmpty(), "a file that does not load gives no reason");
        // A refused file must leave nothing behind that a caller could still read.
        fuzz::require(file.productCount() == 0, "a file that does not load still lists products");
        return 0;
    }
    for (int i = 0; i < file.productCount(); ++i) {
        ProductImportRecord product;
        const Status s = file.read(i, product);
        if (!s) {
            fuzz::require(!s.errorText().isEmpty(), "a product that fails gives no reason");
            // The first failing product ends the walk, so products after it are never checked.
            break;
        }
        fuzz::require(std::isfinite(product.Weight), "a weight that is no number");
        // A price passes only when roundMoney leaves it unchanged; a NaN or infinity fails before
        // rounding is tried.
        fuzz::require(std::isfinite(product.UnitSell) && roundMoney(product.UnitSell) == product.UnitSell,
                      "a unit price with more than two decimals");
        fuzz::require(std::isfinite(product.UnitCost) && roundMoney(product.UnitCost) == product.UnitCost,
                      "a unit cost with more than two decimals");
        // An empty value is allowed; any other must parse as a number.
        fuzz::require(product.Recycled.isEmpty() || parseNumber(product.Recycled).has_value(),
                      "a recycled value that is no number");
        fuzz::require(product.QtyBreakCount == 0 && product.ImageName.isEmpty() && product.ExtraText.isEmpty(),
                      "a field the file does not fill is set");
    }
    return 0;
}
