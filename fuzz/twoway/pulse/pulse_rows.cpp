// The Pulse link's readers of Pulse database rows: a customer's postal
// address, county and e-mail test, the band and colour letters of the settings, and the
// net price a contract gives. The input's lines are the row's values in
// column order (a line holding only "\x01" is a null column); the first two
// lines are also the band settings, the last four numbers of the contract.
// A net price that is given must read back as a plain number: the platform
// takes no digit grouping.

#include "FuzzInput.h"

#include "adapters/Database.h"
#include "core/Numbers.h"
#include "core/Settings.h"
#include "twoway/pulse/PulseAddresses.h"
#include "twoway/pulse/PulseContractPricing.h"
#include "twoway/pulse/PulseCustomer.h"
#include "twoway/pulse/PulseStatements.h"

#include <QStringList>

using namespace quorvel;

namespace {

const QStringList kColumns{QStringLiteral("CustStreet1"),   QStringLiteral("CustStreet2"),
                           QStringLiteral("CustTown"),      QStringLiteral("CustCounty"),
                           QStringLiteral("CustPostCode"),  QStringLiteral("ItemRRP"),
                           QStringLiteral("ItemCost"),      QStringLiteral("ContractPrice1"),
                           QStringLiteral("ContractTypeID")};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList values = QString::fromUtf8(fuzz::bytesOf(data, size)).split(QLatin1Char('\n'));
    QVariantList row;
    for (int i = 0; i < kColumns.size(); ++i) {
        const QString value = values.value(i);
        row << (value == QStringLiteral("\x01") ? QVariant() : QVariant(value));
    }
    const SqlRows rows(kColumns, {row});

    pulseCustomerAddress(rows, 0);
    const QString email = pulseUsableEmail(values.value(3));
    fuzz::require(email.isEmpty() || email == values.value(3), "an e-mail address is taken whole or not at all");

    Settings settings;
    settings.txtPulseSpicersPriceBands = values.value(0);
    settings.txtPulseVOWPriceBands = values.value(1);
    pulseBandLetters(settings, values.value(2));
    pulseColourLetters(settings, values.value(2));

    const auto type = pulseContractCode(pulseNumber(rows, 0, QStringLiteral("ContractTypeID")));
    const auto price = pulseNumber(rows, 0, QStringLiteral("ContractPrice1"));
    QString sellNet;
    if (pulseSellNet(type, price, pulseNumber(rows, 0, QStringLiteral("ItemRRP")),
                     pulseNumber(rows, 0, QStringLiteral("ItemCost")), 0.0, sellNet)) {
        fuzz::require(!sellNet.contains(QLatin1Char(',')) && parseNumber(sellNet).has_value(),
                      "a net price is a plain number");
    }
    if (price)
        pulseDiscountRule(true, type, *price);
    return 0;
}
