#include "orders/writers/ProfSOrderCsv.h"

#include "adapters/CurlFtpClient.h"
#include "core/AppState.h"
#include "core/Context.h"
#include "core/Log.h"
#include "core/Numbers.h"
#include "core/OrderFile.h"
#include "core/Person.h"
#include "core/TextFile.h"
#include "core/TextHelpers.h"
#include "orders/writers/OrderUpload.h"
#include "orders/writers/RecordFieldCheck.h"

#include <QBuffer>
#include <cmath>
#include <memory>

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

// The rows a product line gives after a sub-order holding `running`, and
// the running value after it. Counted, not built: a line of millions of
// units is weighed at once. Near a sub-order's limit the count may be one
// row off the split's, which adds in tiny steps; that is well inside what
// the row limit is for.
qint64 rowsOfLine(const ProfSProductLine& line, double& running)
{
    const double price = line.unitPrice;
    const qint64 units = line.quantity;
    if (price <= 0) {
        // Every unit joins one row: the current sub-order's or, when it is
        // full, a new one.
        running = (running + price < kProfSSubOrderLimit ? running : 0) + units * price;
        return 1;
    }
    qint64 rows = 0;
    qint64 joining = 0; // units that fit into the current sub-order
    if (running + price < kProfSSubOrderLimit) {
        rows = 1;
        joining = std::min<qint64>(units, qint64(std::ceil((kProfSSubOrderLimit - running) / price)) - 1);
    }
    const qint64 rest = units - joining;
    if (rest <= 0) {
        running += joining * price;
        return rows;
    }
    // Each further sub-order opens with one unit and takes what stays below
    // the limit.
    const qint64 perSubOrder = std::max<qint64>(1, qint64(std::ceil(kProfSSubOrderLimit / price)) - 1);
    const qint64 subOrders = (rest + perSubOrder - 1) / perSubOrder;
    running = (rest - (subOrders - 1) * perSubOrder) * price;
    return rows + subOrders;
}

// Whether the server's `name` in the ProfS folder holds `text` (an ASCII
// download gives LF line ends).
bool holdsText(FtpSession& session, const QString& name, const QString& text)
{
    QBuffer there;
    there.open(QIODevice::WriteOnly);
    if (!session.download(kRemoteFolder, name, there, true).ok())
        return false;
    return there.data() == encodeWindows1252(text).replace("\r\n", "\n");
}

} // namespace

bool hasProfSFeed(const QString& server, const QString& login, const QString& password)
{
    return !server.isEmpty() && !login.isEmpty() && !password.isEmpty();
}

Status checkProfSOrder(const QList<ProfSProductLine>& lines, const QString& carriageCode)
{
    if (Status s = productCodesFit(lines); !s)
        return s;
    double running = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ProfSProductLine& line = lines[i];
        if (isCarriage(line, carriageCode) || line.quantity <= 0)
            continue;
        const qint64 rows = rowsOfLine(line, running);
        if (rows > kProfSRowLimit)
            return Status::failure(QStringLiteral("The quantity %1 of line %2 (%3) would give %4 rows in the ProfS "
                                                  "file, more than the %5 one line may give")
                                       .arg(line.quantity)
                                       .arg(i + 1)
                                       .arg(line.code)
                                       .arg(rows)
                                       .arg(kProfSRowLimit));
    }
    return Status::success();
}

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
        if (price == 0) {
            // Free units change no value: all of them go at once, where the
            // loop below would put them one by one.
            if (running + price < kProfSSubOrderLimit) {
                rows.last().quantity += product->quantity;
            } else {
                ++subOrder;
                lineItemId = 1;
                running = price;
                rows.append(ProfSRow{product->code, product->quantity, price, subOrder, lineItemId});
                subOrderValues.resize(subOrder + 1, 0.0);
            }
            subOrderValues[subOrder] = running;
            continue;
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
                        const QString& server, const QString& login, const QString& password, const OrderHeader& header,
                        const ProfSDelivery& delivery, const QString& carriageCode, const QString& orderFolder,
                        QString* failure, bool silent, FtpClient* ftp)
{
    if (!hasProfSFeed(server, login, password))
        return true;
    const QString name = QStringLiteral("ProfS_") + orderId + QStringLiteral(".csv");
    const auto fail = [failure](const QString& why) {
        if (failure)
            *failure = why;
        return false;
    };
    if (Status s = checkProfSOrder(lines, carriageCode); !s)
        return fail(s.errorText());
    const QString serverName = ftpServerName(server);
    QString waits;
    if (!serverTakesOrders(ctx, serverName, login, &waits))
        return fail(waits);

    // Sites may share a ProfS server, and order ids repeat across sites: a
    // file of this name that ProfS has not yet taken is not overwritten.
    CurlFtpClient real;
    FtpClient& client = ftp ? *ftp : real;
    std::unique_ptr<FtpSession> session = client.openSession(FtpServer::fromSetting(server, login, password));
    QStringList waiting;
    const FtpResult listed = session->listNames(kRemoteFolder, waiting);
    if (!listed.ok()) {
        if (listed.serverDown)
            ctx.state.deadServers.markDown(serverName, listed.description, listed.fault, login);
        // Reported as the upload reports a failed put: logged, and shown
        // when run by hand.
        const QString text = QStringLiteral("Sending to ProfS server") + kCrLf + QStringLiteral("ftp failed.") + kCrLf
                             + QStringLiteral("Remote folder: \"") + kRemoteFolder + QLatin1Char('"') + kCrLf
                             + QStringLiteral("IP address: \"") + server + QLatin1Char('"') + kCrLf
                             + QStringLiteral("Login: \"") + login + QLatin1Char('"') + kCrLf
                             + QStringLiteral("Password: \"********\"") + kCrLf + listed.description;
        ctx.log.write(ctx.log.stamp() + text);
        if (!silent)
            ctx.person.showMessage(text);
        return fail(QStringLiteral("The ProfS folder ") + kRemoteFolder + QStringLiteral(" on ") + serverName
                    + QStringLiteral(" could not be read") + kCrLf + listed.description);
    }
    const QString text = buildProfSOrderCsv(orderId, lines, header, delivery, carriageCode);
    if (waiting.contains(name)) {
        // This very order's file, sent by an attempt whose answer was lost
        // (the server went away as it renamed it), is not sent twice.
        if (holdsText(*session, name, text)) {
            ctx.log.write(ctx.log.stamp() + QLatin1Char(' ') + name + QStringLiteral(" is already in ") + kRemoteFolder
                          + QStringLiteral(" on ") + serverName
                          + QStringLiteral(" as this order makes it; it is not sent again"));
            return true;
        }
        return fail(QStringLiteral("ProfS has not yet taken %1 from %2 on %3; the order waits for the next pass")
                        .arg(name, kRemoteFolder, serverName));
    }

    // The look is over: its connection goes before the upload opens one, as
    // a server that allows a client one connection at a time turns a second
    // away (421).
    session.reset();

    if (Status s = writeOrderFile(orderFolder, name, text); !s)
        return fail(s.errorText());
    const OrderUpload upload = uploadOrderFile(ctx, &client, name, QLatin1Char('/') + name, server, login, password,
                                               kRemoteFolder, orderFolder, QStringLiteral("Sending to ProfS server"),
                                               silent);
    if (!upload.sent)
        return fail(upload.failure);
    return true;
}

} // namespace quorvel
