// Customer files of the XML link: any bytes either fail to load with a reason
// (read by the file's light tree exactly as the DOM reads them)
// or give customers whose discounts the shop can store as numbers, unless
// the customer is refused with a reason.

#include "FuzzInput.h"
#include "SameAsDom.h"
#include "XmlLimitsCheck.h"
#include "core/Numbers.h"
#include "core/TextHelpers.h"
#include "twoway/xml/CustomerXmlFile.h"

#include <cmath>

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const bool withinLimits = fuzz::loadsWithinLimits(bytes, QStringLiteral("Customer"));
    fuzz::require(fuzz::treeReadsAsTheDom(bytes, QStringLiteral("Customer")) == withinLimits,
                  "the file's tree and the DOM disagree on whether it loads");
    CustomerXmlFile file;
    QString reason;
    const bool loaded = file.load(bytes, reason);
    fuzz::require(loaded == withinLimits, "the file and its loader disagree on whether it loads");
    if (!loaded) {
        fuzz::require(!reason.isEmpty(), "a file that does not load gives no reason");
        fuzz::require(file.customerCount() == 0, "a file that does not load still lists customers");
        return 0;
    }
    for (int i = 0; i < file.customerCount(); ++i) {
        XmlCustomer customer;
        const Status s = file.read(i, customer);
        const CustomerRecord& c = customer.record;
        fuzz::require(c.DeliveryAddressRefs == QStringList{QString()}, "delivery references beyond the empty one");
        fuzz::require(!isBlankText(c.DefaultPaymentMethod), "a blank payment method");
        fuzz::require(c.CountryCode.toUpper() != QLatin1String("UK"), "a UK country code");
        fuzz::require(c.ReceiveNewsletter <= 1, "a newsletter flag other than 0 or 1");
        for (const CostCentreEntry& cc : customer.costCentres)
            fuzz::require(cc.Active == 1, "a cost centre read inactive");
        if (!s) {
            fuzz::require(!s.errorText().isEmpty(), "a customer that fails gives no reason");
            continue;
        }
        for (const DiscountMatrixEntry& d : customer.discounts) {
            fuzz::require(std::isfinite(d.DiscountPercentage), "a percentage that is no number");
            fuzz::require(parseNumber(d.DiscountType).has_value(), "a discount type that is no number");
            fuzz::require(isBlankText(d.DiscountCatalogue) || parseNumber(d.DiscountCatalogue).has_value(),
                          "a catalogue that is no number");
        }
    }
    return 0;
}
