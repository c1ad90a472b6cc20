#include "orders/writers/PulseOrderCsv.h"

#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Numbers.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "orders/writers/OrderFile.h"

namespace quorvel {

namespace {

QString commasToBlanks(QString text)
{
    return text.replace(QLatin1Char(','), QLatin1Char(' '));
}

QString withoutBlanks(QString text)
{
    return text.remove(QLatin1Char(' '));
}

QString accountOf(const OrderRecords& order, const QString& surferAccount)
{
    const QString account = withoutBlanks(order.ordCustomer.AccountCode);
    return account.isEmpty() ? withoutBlanks(surferAccount) : account;
}

QString orderDate(const OrderHeader& header)
{
    return header.OrderDate.date().toString(QStringLiteral("dd/MM/yyyy"));
}

QString deliveryAddressLine(const OrderRecords& order, int k)
{
    return GetField(commasToBlanks(order.delCustomer.Address), k, kCrLf, 0);
}

QString despatchNotes(const OrderHeader& header)
{
    QString notes = commasToBlanks(header.DespatchNotes);
    notes.replace(kCrLf, QStringLiteral(" "));
    return notes.left(250);
}

// One record per line: the fields as they stand, commas included.
QString lineRecord(const OrderLine& line)
{
    return line.ProductCode + QLatin1Char(',') + formatMoney(line.UnitNet) + QLatin1Char(',')
           + QString::number(line.QtyOrdered) + QLatin1Char(',') + line.CostCentreCode;
}

bool write(const QString& folder, const QString& name, const QString& text, Context& ctx)
{
    const Status s = writeOrderFile(folder, name, text);
    if (!s && !isSafeFileName(name))
        logStamped(ctx, QLatin1Char(' ') + s.errorText());
    return s.ok();
}

} // namespace

QString AppendCsvText(const QString& text, const QString& piece, bool newLine)
{
    return newLine ? text + piece + kCrLf : text + piece;
}

QString buildCsvOrderText(const Context& ctx, const QString& orderId, int32_t lineCount, double totalLineNet,
                          const QString& sitePrefix, const QString& surferAccount, const OrderRecords& order,
                          QString* fileName)
{
    const OrderHeader& h = order.header;
    const QString reference = sitePrefix.isEmpty() ? orderId : sitePrefix + QLatin1Char('_') + orderId;
    QString t;
    t = AppendCsvText(t, reference + QStringLiteral(",,") + accountOf(order, surferAccount) + QLatin1Char(',')
                             + order.ordCustomer.Name + QLatin1Char(',') + orderDate(h),
                      true);

    const QString poRef = commasToBlanks(h.PORef);
    QString buyersReference;
    if (!sitePrefix.isEmpty())
        buyersReference = sitePrefix + QLatin1Char('_') + orderId + QLatin1Char('-') + poRef;
    else if (ctx.settings.chkExcludeWebNoFromBuyersOrderNumber == QLatin1String("0"))
        buyersReference = orderId + QLatin1Char('-') + poRef;
    else
        buyersReference = poRef;
    t = AppendCsvText(t, buyersReference.left(50), true);

    t = AppendCsvText(t, PadFixedWidth(commasToBlanks(order.ordCustomer.CompanyName), 50, false), true);
    for (int k = 1; k <= 4; ++k)
        t = AppendCsvText(t, PadFixedWidth(deliveryAddressLine(order, k), 50, false), true);
    t = AppendCsvText(t, order.delCustomer.Postcode, true);
    t = AppendCsvText(t, order.delCustomer.DeliveryBranchCode + QLatin1Char(',') + formatMoney(h.DeliveryNet), true);
    t = AppendCsvText(t, despatchNotes(h), true);
    for (int i = 1; i <= lineCount; ++i)
        t = AppendCsvText(t, QString::number(i) + QLatin1Char(',') + lineRecord(order.lines[i]), true);
    t = AppendCsvText(t, formatMoney(totalLineNet), true);
    if (fileName)
        *fileName = reference + QStringLiteral(".csv");
    return t;
}

bool WriteCsvOrderFile(Context& ctx, const QString& orderId, int32_t lineCount, double& totalLineNet,
                       const QString& sitePrefix, const QString& surferAccount, const QString& documentPath,
                       OrderRecords& order)
{
    QString name;
    const QString text =
        buildCsvOrderText(ctx, orderId, lineCount, totalLineNet, sitePrefix, surferAccount, order, &name);
    return write(documentPath, name, text, ctx);
}

QString buildPulseOrderText(const QString& orderId, int32_t lineCount, double& totalLineNet,
                            const QString& surferAccount, const OrderRecords& order)
{
    totalLineNet = 0;
    for (int i = 1; i <= lineCount; ++i)
        totalLineNet += roundMoney(order.lines[i].UnitNet) * order.lines[i].QtyOrdered;

    const OrderHeader& h = order.header;
    const CustomerRecord& ord = order.ordCustomer;
    const CustomerRecord& del = order.delCustomer;
    const bool sameAddress = del.WebAddressId == ord.WebAddressId;
    QString t;
    auto record = [&t](const QString& value) { t = AppendCsvText(t, value, true); };

    record(QStringLiteral("PULSE ORDER"));
    record(orderId);
    record(accountOf(order, surferAccount));
    record(orderDate(h));
    record(commasToBlanks(h.PORef.left(50)));
    record(commasToBlanks(ord.Name.left(50)));
    record(QString());

    bool companyWritten = true;
    if (!trimBlanks(del.CompanyName).isEmpty())
        record(commasToBlanks(del.CompanyName).left(50));
    else if (sameAddress && !ord.CompanyName.isEmpty())
        record(commasToBlanks(ord.CompanyName).left(50));
    else
        companyWritten = false;
    for (int k = 1; k <= 3; ++k)
        record(deliveryAddressLine(order, k));
    if (!companyWritten)
        record(deliveryAddressLine(order, 4));
    record(del.Postcode);

    QString contact;
    if (trimBlanks(del.Name).isEmpty() && sameAddress)
        contact = ord.Name;
    else if (!del.Name.isEmpty())
        contact = del.Name;
    else
        contact = del.AddressTitle;
    record(commasToBlanks(contact));
    record(commasToBlanks(trimBlanks(del.Telephone).isEmpty() && sameAddress ? ord.Telephone : del.Telephone));
    record(QString());
    record(despatchNotes(h));
    record(QStringLiteral("0"));
    record(QStringLiteral("0"));
    record(formatMoney(h.DeliveryNet));
    record(commasToBlanks(ord.Email).left(50));
    record(formatMoney(totalLineNet));
    for (int i = 0; i < 5; ++i)
        record(QString());
    for (int i = 1; i <= lineCount; ++i)
        record(lineRecord(order.lines[i]));
    return t;
}

bool WritePulseOrderCsv(Context& ctx, const QString& orderId, int32_t lineCount, double& totalLineNet,
                        const QString& surferAccount, const QString& orderFolder, OrderRecords& order)
{
    const QString text = buildPulseOrderText(orderId, lineCount, totalLineNet, surferAccount, order);
    return write(orderFolder, orderId + QStringLiteral(".csv"), text, ctx);
}

} // namespace quorvel
