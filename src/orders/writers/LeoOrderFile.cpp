/*
 * Turns an order into a file of "KEY=value|value" records and hands it, together with the CSV
 * written by WriteProfSOrderCsv, to the back office. buildLeoOrder assembles the ACCOUNT, ORDER,
 * ADDRESS, LINE, EXTRA and NOTES records through a LeoText, which keeps the first value that would
 * break a record. It also collects the product lines and delivery parts for the CSV, and any
 * cost-centre overruns. WriteLeoOrderFile settles every reason to stop first, then stages the
 * file, sends the CSV and publishes the file last. Both change the caller's order and line count.
 */
#include "orders/writers/LeoOrderFile.h"

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/Context.h"
#include "core/Log.h"
#include "core/Numbers.h"
#include "core/OrderFile.h"
#include "core/Person.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "orders/LoggedOrderId.h"
#include "orders/WebText.h"
#include "orders/writers/OrderUpload.h"
#include "orders/writers/RecordFieldCheck.h"

#include <QFileInfo>
#include <optional>

namespace quorvel {

namespace {

const QLatin1Char kBar('|');
// Longer cost-centre codes stop the order while the don't-limit setting is exactly "0".
inline constexpr int kCostCentreLimit = 20;
// Despatch notes are cut to this length, and so is the whole NOTES record once its extras are
// added.
inline constexpr int kNotesLimit = 255;

// An unparsable setting matches no value, so it is neither 0 nor 1 here.
bool settingIsNumber(const QString& setting, double value)
{
    const std::optional<double> n = parseNumber(setting);
    return n && *n == value;
}

bool isOn(const QString& setting)
{
    return setting == QLatin1String("1");
}

QString oneLine(QString text)
{
    return text.replace(kCrLf, QStringLiteral(" "));
}

// A "|" in a value that other fields follow would shift them for the back
// office, and a line break anywhere would split the record.
inline constexpr QStringView kBarOrLineBreak = u"|\r\n";

// Collects the records and the first value that would break one.
class LeoText {
public:
    // `followed`: more fields come after this value in its record.
    QString value(const QString& field, const QString& text, bool followed)
    {
        // A followed value may hold neither "|" nor a line break. The last value of a record may
        // hold "|", since there is no later field for it to shift.
        return checked(field, text, followed ? kBarOrLineBreak : kLineBreakChars);
    }
    // A value with a rule of its own: `separators` are what it must not hold.
    QString checked(const QString& field, const QString& text, QStringView separators)
    {
        // Only the first failure is kept. After it, later values are not checked but are still
        // returned, so the text is still built in full.
        if (fieldsFit)
            fieldsFit = checkRecordField(field, text, separators);
        return text;
    }
    void record(const QString& r) { text += r + kCrLf; }

    QString text;
    Status fieldsFit = Status::success();
};

QString deliveryReference(const Settings& s, const QString& branchCode)
{
    QString ref = branchCode;
    // Example: branch code "0" with the ignore setting at 1 gives an empty reference, "42" gives
    // "*42", and "B7" is kept as it is.
    if (ref == QLatin1String("0") && settingIsNumber(s.chkVisionIgnore0AddressID, 1))
        ref.clear();
    if (!ref.isEmpty() && parseNumber(ref))
        ref.prepend(QLatin1Char('*'));
    return ref;
}

QString orderReference(const Settings& s, const QString& orderId, const QString& sitePrefix, const QString& poRef)
{
    QString ref;
    // When the exclude setting parses to 0, the reference starts with "<prefix>-<order id>", cut
    // to 19 characters, plus "/". For example, prefix "AB", id "12345" and PO "PO9" give
    // "AB-12345/PO9". With the limit setting at "0" the result is cut to 20 characters, so a
    // 19-character base leaves no room for the PO reference.
    if (settingIsNumber(s.chkExcludeWebNoFromBuyersOrderNumber, 0)) {
        const QString base = sitePrefix.isEmpty() ? orderId : sitePrefix + QLatin1Char('-') + orderId;
        ref = base.left(19) + QLatin1Char('/');
    }
    ref += poRef;
    if (s.chkDontLimitLEOPOField == QLatin1String("0"))
        ref.truncate(20);
    return ref;
}

// The delivery address's parts, as the ADDRESS record and ProfS take them:
// the contact and five lines. An account customer's sixth part is empty and
// stays out of the record.
QStringList addressParts(const Settings& s, const CustomerRecord& del, bool surfer)
{
    const QString line2 = isOn(s.chkDontMergeAddressLine3) ? GetField(del.Address2, 1, kCrLf) : del.Address2;
    if (!surfer) {
        // For an account customer the contact is the address title or the delivery name, depending
        // on the setting; the company is not among the parts.
        const QString contact = isOn(s.chkVisionUseDescriptionForAccountCustomer) ? del.AddressTitle : del.Name;
        return {contact, del.Address1, line2, del.City, del.County, QString()};
    }
    // A surfer's contact is the delivery name, or the address title when that name is empty or
    // only spaces.
    const QString contact = QString(del.Name).remove(QLatin1Char(' ')).isEmpty() ? del.AddressTitle : del.Name;
    return {contact, del.CompanyName, del.Address1, line2, del.City, del.County};
}

// The delivery address's second line with the third merged into it, as one
// line of the ADDRESS record.
QString joinedAddressLines(QString text)
{
    return text.replace(kCrLf, QStringLiteral(", "));
}

QString leoFileName(const Settings& s, const QString& orderId)
{
    QString id = orderId;
    // By default only the last three characters of the id are used, zero-padded when they are all
    // digits. So "12345" gives "LEO345.ORDER", "7" gives "LEO007.ORDER" and "A7" gives
    // "LEOA7.ORDER".
    if (!isOn(s.chkDontLimitLEOFilename)) {
        id = orderId.right(3);
        bool digits = !id.isEmpty();
        for (QChar c : id)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (digits)
            id = id.rightJustified(3, QLatin1Char('0'));
    }
    return QStringLiteral("LEO") + id + QStringLiteral(".ORDER");
}

QString notesRecord(const Settings& s, const OrderHeader& h, const CustomerRecord& ord)
{
    // The notes are cut to 255 characters before the payment method, authorisation and telephone
    // (or mobile, when there is no telephone) are added. The record is then cut to 255 again, so
    // late extras can be lost.
    QString r = QStringLiteral("NOTES=Notes:") + oneLine(h.DespatchNotes).left(kNotesLimit);
    if (isOn(s.chkVisionShowPayMethod))
        r += QStringLiteral(" Payment: ") + h.PayMethod;
    if (isOn(s.chkVisionShowCreditCardAuth))
        r += QStringLiteral(" BankAuthID: ") + h.CreditCardAuthCode;
    if (isOn(s.chkVisionShowTelephone))
        r += ord.Telephone.isEmpty() ? QStringLiteral(" Mob: ") + ord.Mobile : QStringLiteral(" Tel: ") + ord.Telephone;
    return r.left(kNotesLimit);
}

// Always returns false, so callers can return its result directly.
bool reportFailure(Context& ctx, bool silent, const QString& description)
{
    if (silent)
        ctx.log.write(ctx.log.stamp() + QStringLiteral("Error creating LEO file.") + kCrLf + description);
    else
        ctx.person.showMessage(QStringLiteral("Error creating LEO file") + kCrLf + description);
    return false;
}

} // namespace

// Changes lineCount and order: an empty account code becomes the surfer account, a delivery at the
// ordering address takes a missing name and company from it, and a carriage line raises lineCount
// by one.
LeoOrder buildLeoOrder(const Context& ctx, const QString& orderId, int32_t& lineCount, const QString& sitePrefix,
                       const QString& surferAccount, const QString& carriageCode, OrderRecords& order)
{
    const Settings& s = ctx.settings;
    const OrderHeader& h = order.header;
    CustomerRecord& ord = order.ordCustomer;
    CustomerRecord& del = order.delCustomer;
    const QString date = h.OrderDate.date().toString(QStringLiteral("dd/MM/yyyy"));
    LeoOrder leo;
    LeoText t;

    const QString deliveryRef = deliveryReference(s, del.DeliveryBranchCode);
    if (ord.AccountCode.isEmpty())
        ord.AccountCode = surferAccount;
    t.record(QStringLiteral("ACCOUNT=") + t.value(QStringLiteral("account"), ord.AccountCode.left(20), true)
             + QStringLiteral("|MAIN|") + t.value(QStringLiteral("delivery reference"), deliveryRef, false));

    t.record(QStringLiteral("ORDER=")
             + t.value(QStringLiteral("order reference"), orderReference(s, orderId, sitePrefix, h.PORef), true) + kBar
             + date + QStringLiteral("|||"));

    // Blank name and company are filled from the ordering customer only when both customers share
    // the same web address.
    if (del.WebAddressId == ord.WebAddressId) {
        if (trimBlanks(del.Name).isEmpty())
            del.Name = ord.Name;
        if (trimBlanks(del.CompanyName).isEmpty())
            del.CompanyName = ord.CompanyName;
    }
    // A customer given the surfer account above also counts as a surfer, and so gets the six-part
    // address.
    const bool surfer = ord.AccountCode == surferAccount;
    const QStringList parts = addressParts(s, del, surfer);
    QString address = QStringLiteral("ADDRESS=");
    // Account customers' records get five parts, leaving out the empty sixth. line2Part is the
    // index of the second address line in each layout.
    const int recordParts = surfer ? 6 : 5;
    const int line2Part = surfer ? 3 : 2;
    for (int i = 0; i < recordParts; ++i) {
        const QString field = QStringLiteral("delivery address part %1").arg(i + 1);
        // A second line merged with the third is joined with ", ": its line
        // break would end the record half way (line 156 drops the third).
        const QString part = i == line2Part ? joinedAddressLines(parts[i]) : parts[i];
        address += t.value(field, part, true) + kBar;
    }
    t.record(address + t.value(QStringLiteral("delivery postcode"), del.Postcode, false));
    // The CSV delivery gets the parts without the ", " joining, including the empty sixth part of
    // an account customer.
    leo.delivery = ProfSDelivery{parts, del.Postcode, del.CountryCode};

    for (int i = 1; i <= lineCount; ++i) {
        const OrderLine& line = order.lines[i];
        // Overruns are collected rather than returned at once, so every offending line is
        // reported.
        if (s.chkVisionDontLimitCostCentre == QLatin1String("0") && line.CostCentreCode.size() > kCostCentreLimit)
            leo.costCentreFailures << ctx.log.stamp() + QStringLiteral(" (") + sitePrefix
                                          + QStringLiteral(") Web ref: ") + loggedOrderId(orderId)
                                          + QStringLiteral(" - ") + line.CostCentreCode
                                          + QStringLiteral(" - Cost Centre cannot exceed 20 characters");
        // The code is decoded and upper-cased, and the price rounded, once; both feed the LINE
        // record and the CSV line, so the two agree.
        const QString code = DecodeWebText(line.ProductCode).toUpper();
        const double unitPrice = roundMoney(line.UnitNet);
        const QString lineNo = QStringLiteral(" of line %1").arg(i);
        t.record(QStringLiteral("LINE=") + QString::number(line.QtyOrdered) + kBar + QString::number(line.PackSize)
                 + kBar + t.value(QStringLiteral("product code") + lineNo, code, true) + kBar
                 + t.value(QStringLiteral("product description") + lineNo,
                           DecodeWebText(line.ProductDescription).left(100), true)
                 + QStringLiteral("||")
                 + t.value(QStringLiteral("cost-centre code") + lineNo, line.CostCentreCode, true) + kBar
                 + formatMoney(unitPrice) + kBar
                 + t.value(QStringLiteral("line reference") + lineNo, oneLine(line.LineRef.left(200)), false));
        leo.productLines << ProfSProductLine{code, line.QtyOrdered, unitPrice};
    }

    // Carriage needs a code and either the every-order setting or a positive delivery net. A zero
    // delivery charge without that setting adds no line.
    if (!carriageCode.isEmpty() && (isOn(s.chkPutCarriageOntoEveryOrder) || h.DeliveryNet > 0)) {
        ++lineCount;
        t.record(QStringLiteral("LINE=1|1|") + t.value(QStringLiteral("carriage code"), carriageCode, true)
                 + QStringLiteral("|Delivery Charge|||") + formatMoney(h.DeliveryNet) + kBar);
    }

    // The order id appears twice, but only the first copy passes the field check. The time comes
    // from the context clock, not the order date.
    t.record(QStringLiteral("EXTRA=") + t.value(QStringLiteral("customer's name"), ord.Name.left(30), true) + kBar
             + t.value(QStringLiteral("customer's e-mail"), ord.Email, true) + QStringLiteral("|||") + date
             + QLatin1Char(' ') + ctx.clock.now().toString(QStringLiteral("HH:mm:ss")) + kBar
             + t.value(QStringLiteral("order id"), orderId, true) + kBar + orderId);
    // NOTES is added without a trailing CRLF, unlike the records added through record().
    leo.text = t.text + t.value(QStringLiteral("notes"), notesRecord(s, h, ord), false);
    leo.fieldsFit = t.fieldsFit;
    leo.fileName = leoFileName(s, orderId);
    return leo;
}

bool WriteLeoOrderFile(Context& ctx, const QString& orderId, int32_t& lineCount, const QString& sitePrefix,
                       const QString& surferAccount, const QString& carriageCode, const QString& profsServer,
                       const QString& profsLogin, const QString& profsPassword, const QString& orderFolder, bool silent,
                       OrderRecords& order, QString* failure, FtpClient* ftp)
{
    const LeoOrder leo = buildLeoOrder(ctx, orderId, lineCount, sitePrefix, surferAccount, carriageCode, order);
    // Cost-centre overruns go to the error text and the log, and the result is false without
    // failure being set.
    if (!leo.costCentreFailures.isEmpty()) {
        for (const QString& message : leo.costCentreFailures) {
            ctx.state.ErrorText += kCrLf + message;
            ctx.log.write(message);
        }
        return false;
    }
    // Everything that can stop the LEO file is settled before ProfS is
    // sent, so an order that waits is not sent to ProfS on every pass.
    Status ready = leo.fieldsFit;
    // Each check runs only while the earlier ones have passed, so failure gets the first reason.
    if (ready && !isSafeFileName(leo.fileName))
        ready = Status::failure(QStringLiteral("Unsafe order file name: ") + leo.fileName);
    // The default name is shared by every order whose id ends in the same
    // three digits: a file the back office has not yet taken is not
    // overwritten, the order waits for a later pass.
    if (ready && QFileInfo::exists(orderFilePath(orderFolder, leo.fileName)))
        ready = Status::failure(QStringLiteral("Vision has not yet taken %1 from %2; the order waits for the next pass")
                                    .arg(leo.fileName, normalizeSeparators(orderFolder)));
    // The CSV order is checked only when a ProfS feed is set up, and before anything is written.
    const bool toProfS = hasProfSFeed(profsServer, profsLogin, profsPassword);
    if (ready && toProfS)
        ready = checkProfSOrder(leo.productLines, carriageCode);
    if (!ready) {
        if (failure)
            *failure = ready.errorText();
        return false;
    }

    // Staged before the CSV goes and published only after it succeeds, so an order stopped by the
    // CSV never reaches publish.
    StagedOrderFile file(orderFolder, leo.fileName);
    if (const Status staged = file.stage(leo.text); !staged) {
        if (failure)
            *failure = staged.errorText();
        return reportFailure(ctx, silent, withLoggedOrderId(staged.errorText(), orderId));
    }
    if (!WriteProfSOrderCsv(ctx, leo.productLines, orderId, profsServer, profsLogin, profsPassword, order.header,
                            leo.delivery, carriageCode, orderFolder, failure, silent, ftp))
        return false;
    if (const Status published = file.publish(); !published) {
        QString text = published.errorText();
        // ProfS has the order already; the next pass sends it again.
        if (toProfS)
            text += QStringLiteral("; ProfS_") + orderId + QStringLiteral(".csv went to ") + ftpServerName(profsServer)
                    + QStringLiteral(" and goes again with the next attempt, so ProfS may hold it twice");
        if (failure)
            *failure = text;
        // Logged in every mode: the log is where a double delivery is looked for.
        if (!silent)
            reportFailure(ctx, false, withLoggedOrderId(text, orderId));
        // In non-silent mode the failure is both shown and logged.
        return reportFailure(ctx, true, withLoggedOrderId(text, orderId));
    }
    return true;
}

} // namespace quorvel
