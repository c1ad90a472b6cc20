#include "orders/writers/ProfSOrderCsv.h"

#include "core/Context.h"
#include "core/Numbers.h"
#include "core/TextHelpers.h"
#include "orders/writers/OrderFile.h"
#include "orders/writers/RecordFieldCheck.h"
#include "platform/FtpUpload.h"

namespace quorvel {

namespace {

const QString kHeaderRow = QStringLiteral(
    "Order_Reference,Order_Suffix,Created_Date,Line_Item_Id,Product_Code,Quantity,Item_Price,Line_List_Price,"
    "Shipping_charge,Total_Price,VAT,Package_weight,Carriage_Option_Code,Despatch_Message,Contact_Name,"
    "Delivery_Address_1,Delivery_Address_2,Delivery_Address_3,Delivery_Address_4,Delivery_Address_5,"
    "Delivery_Post_Code,Delivery_Country_Code,Phone_Day,Phone_Evening,Email_Address,Payment_Method,"
    "Currency_Symbol");

const QString kRemoteFolder = QStringLiteral("/OrderImport");

// A line break inside a value would end the CSV row early: the delivery
// texts (an address line may hold a merged third line) and the despatch
// message keep one line, a break becoming a blank as a comma does.
QString lineBreaksToBlanks(QString text)
{
    text.replace(kCrLf, QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString deliveryText(const QString& text)
{
    return lineBreaksToBlanks(text).replace(QLatin1Char(','), QLatin1Char(' '));
}

QString despatchMessage(const OrderHeader& header)
{
    const QString notes = QString(header.DespatchNotes).remove(QLatin1Char(','));
    if (header.PORef.isEmpty())
        return lineBreaksToBlanks(notes);
    return lineBreaksToBlanks(QStringLiteral("PO Ref: ") + QString(header.PORef).remove(QLatin1Char(','))
                              + QStringLiteral(" - ") + notes);
}

bool isCarriage(const ProfSProductLine& line, const QString& carriageCode)
{
    return !carriageCode.isEmpty() && line.code.toUpper() == carriageCode.toUpper();
}

// The product code goes into the file unchanged: a comma or a line break in
// it would shift or split the row.
Status productCodesFit(const QList<ProfSProductLine>& lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Status s = checkRecordField(QStringLiteral("product code of line %1").arg(i + 1), lines[i].code,
                                          kCommaOrLineBreak);
        if (!s)
            return s;
    }
    return Status::success();
}

} // namespace

QList<ProfSRow> splitProfSOrder(const QList<ProfSProductLine>& lines, const QString& carriageCode,
                                QList<double>& subOrderValues)
{
    QList<const ProfSProductLine*> products;
    double orderValue = 0;
    for (const ProfSProductLine& line : lines) {
        if (isCarriage(line, carriageCode) || line.quantity <= 0)
            continue;
        products << &line;
        orderValue += line.quantity * line.unitPrice;
    }

    QList<ProfSRow> rows;
    int32_t subOrder = orderValue >= kProfSSubOrderLimit ? 1 : 0;
    int32_t lineItemId = 0;
    double running = 0;
    subOrderValues = QList<double>(subOrder + 1, 0.0);
    for (const ProfSProductLine* product : products) {
        const double price = product->unitPrice;
        if (running + price < kProfSSubOrderLimit) {
            ++lineItemId;
            rows.append(ProfSRow{product->code, 0, price, subOrder, lineItemId});
        }
        for (int32_t unit = 0; unit < product->quantity; ++unit) {
            if (running + price < kProfSSubOrderLimit) {
                ++rows.last().quantity;
                running += price;
            } else {
                ++subOrder;
                lineItemId = 1;
                running = price;
                rows.append(ProfSRow{product->code, 1, price, subOrder, lineItemId});
                subOrderValues.resize(subOrder + 1, 0.0);
            }
            subOrderValues[subOrder] = running;
        }
    }
    return rows;
}

QString buildProfSOrderCsv(const QString& orderId, const QList<ProfSProductLine>& lines, const OrderHeader& header,
                           const ProfSDelivery& delivery, const QString& carriageCode)
{
    QList<double> values;
    const QList<ProfSRow> rows = splitProfSOrder(lines, carriageCode, values);
    const QString date = header.OrderDate.date().toString(QStringLiteral("yyyy-MM-dd"));
    QStringList deliveryColumns;
    for (int i = 0; i < 6; ++i)
        deliveryColumns << deliveryText(delivery.parts.value(i));
    deliveryColumns << deliveryText(delivery.postcode) << deliveryText(delivery.countryCode);
    const QString fromDespatch = despatchMessage(header) + QLatin1Char(',') + deliveryColumns.join(QLatin1Char(','))
                                 + QStringLiteral(",,,,,");

    QString text = kHeaderRow;
    for (const ProfSRow& row : rows) {
        text += kCrLf + orderId + QLatin1Char(',') + QString::number(row.subOrder) + QLatin1Char(',') + date
                + QLatin1Char(',') + QString::number(row.lineItemId) + QLatin1Char(',') + row.code + QLatin1Char(',')
                + QString::number(row.quantity) + QLatin1Char(',') + formatMoney(row.unitPrice) + QLatin1Char(',')
                + formatMoney(row.quantity * row.unitPrice) + QStringLiteral(",0.0,")
                + numberToText(values[row.subOrder]) + QStringLiteral(",0.0,,S,") + fromDespatch;
    }
    return text;
}

bool WriteProfSOrderCsv(Context& ctx, const QList<ProfSProductLine>& lines, const QString& orderId,
                        const QString& server, const QString& login, const QString& password,
                        const OrderHeader& header, const ProfSDelivery& delivery, const QString& carriageCode,
                        const QString& orderFolder, QString* failure)
{
    if (server.isEmpty() || login.isEmpty() || password.isEmpty())
        return true;
    const QString name = QStringLiteral("ProfS_") + orderId + QStringLiteral(".csv");
    Status s = productCodesFit(lines);
    if (s)
        s = writeOrderFile(orderFolder, name, buildProfSOrderCsv(orderId, lines, header, delivery, carriageCode));
    if (!s) {
        if (failure)
            *failure = s.errorText();
        return false;
    }
    return FtpUploadFile(ctx, name, QLatin1Char('/') + name, server, login, password, kRemoteFolder, orderFolder,
                         QStringLiteral("Sending to ProfS server"), false)
        .sent;
}

} // namespace quorvel
