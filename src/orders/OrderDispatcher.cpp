#include "orders/OrderDispatcher.h"

#include "core/Clock.h"
#include "core/Context.h"
#include "core/AppState.h"
#include "core/Log.h"
#include "core/Numbers.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "orders/LoggedOrderId.h"
#include "orders/OrderWriterTable.h"
#include "orders/writers/HorizonOrderXml.h"
#include "orders/writers/SpicerLinkOrder.h"

#include <optional>

#include <exception>

namespace quorvel {

namespace {

QString today(const Context& ctx)
{
    return ctx.clock.now().toString(QStringLiteral("dd/MM/yyyy"));
}
QString timeNow(const Context& ctx)
{
    return ctx.clock.now().toString(QStringLiteral("HH:mm:ss"));
}
// "(dd/MM/yyyy - HH:mm:ss)", the date and the time from one reading of the
// clock: two readings could pair one day's date with the next day's
// midnight, and each reading asks the system for the time zone.
QString stampInBrackets(const Context& ctx)
{
    const QDateTime now = ctx.clock.now();
    const QString stamp = Log::stampOf(now);
    if (stamp.size() != 19) // no time, or a year beyond four digits
        return QStringLiteral("(") + now.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ")
               + now.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(")");
    QString text;
    text.reserve(23);
    text += QLatin1Char('(');
    text += QStringView(stamp).left(10);
    text += QLatin1String(" - ");
    text += QStringView(stamp).mid(11);
    text += QLatin1Char(')');
    return text;
}

QString sitePartOf(const QString& sitePrefix)
{
    return sitePrefix.isEmpty() ? QString() : QStringLiteral(" (") + sitePrefix + QStringLiteral(") ");
}

bool isZeroDate(const QDateTime& date)
{
    if (!date.isValid())
        return true;
    // A moment that is not within a day of the zero date cannot be it
    // whatever its zone; only then is the zero date made (a local time,
    // which asks the system for the time zone) and compared.
    const QDate zero(1899, 12, 30);
    if (qAbs(date.date().daysTo(zero)) > 1)
        return false;
    return date == QDateTime(zero, QTime(0, 0));
}

// Completes an empty Name, CompanyName or Telephone of a slot that shares
// the customer's own address.
void fillFromCustomer(CustomerRecord& slot, const CustomerRecord& customer)
{
    if (slot.WebAddressId != customer.WebAddressId)
        return;
    if (trimBlanks(slot.Name).isEmpty())
        slot.Name = customer.Name;
    if (trimBlanks(slot.CompanyName).isEmpty())
        slot.CompanyName = customer.CompanyName;
    if (trimBlanks(slot.Telephone).isEmpty())
        slot.Telephone = customer.Telephone;
}

void logFailure(Context& ctx, const QString& sitePart, const QString& orderId, const QString& failureText)
{
    ctx.log.write(today(ctx) + QLatin1Char(' ') + timeNow(ctx) + QStringLiteral(" - "));
    ctx.log.write(QStringLiteral("Web Order Ref: ") + sitePart + loggedOrderId(orderId));
    ctx.log.write(withLoggedOrderId(failureText, orderId));
    ctx.log.write(QStringLiteral("File not processed"));
}

struct Dispatch {
    Context& ctx;
    const OrderDelivery& d;
    OrderRecords& order;
    OrderTotals totals;
    QString failureText;
    QString tracking = QStringLiteral("2.1");
    bool mainWriterRan = false;

    bool spicerLinkOn() const
    {
        const std::optional<double> flag = parseNumber(ctx.settings.chkUsingSpicerLink);
        return flag && *flag == 1;
    }

    WriterCall call(const QString& orderId) { return call(orderId, order, totals); }
    WriterCall call(const QString& orderId, OrderRecords& records, OrderTotals& sums)
    {
        WriterCall c{ctx, orderId, d.site, d.silent, d.useAddressLine3, records, sums, d.webDatabase};
        c.ftp = d.ftp;
        c.sqlServer = d.sqlServer;
        return c;
    }

    void runWriter(const OrderWriterEntry& entry)
    {
        mainWriterRan = true;
        WriterCall c = call(d.orderId);
        if (!entry.write || !entry.write(c)) {
            tracking = QLatin1String(entry.tracking);
            failureText = QLatin1String(entry.failureText);
            if (!entry.write)
                failureText += QStringLiteral(" (no writer for this back office in this build)");
            else if (!c.failureDetail.isEmpty())
                failureText += kCrLf + c.failureDetail;
        }
    }

    // Horizon: switched product codes move into an additional order, which
    // goes first: when it fails, nothing of the order has gone and the next
    // pass sends both; when the main order fails after it, the log says
    // which file the back office may now get twice.
    void runHorizon(const OrderWriterEntry& entry)
    {
        const SwitchLookupFn lookup = entry.switchLookup;
        const QString& switchList = d.site.switchProductCodes;
        const int n = totals.newLineNumber;
        struct Saved {
            double unitNet, lineNet, unitVat, lineVat;
        };
        std::vector<Saved> saved(kOrderLineSlots);
        std::vector<bool> switched(kOrderLineSlots, false);
        bool anySwitched = false;
        // A list of blanks is not blank here: the totals are summed afresh.
        if (lookup && IsNotBlank(switchList)) {
            totals.TotalLineNet = 0;
            totals.TotalLineVAT = 0;
            for (int i = 1; i <= n; ++i) {
                OrderLine& line = order.lines[i];
                saved[i] = {line.UnitNet, line.LineNet, line.UnitVAT, line.LineVAT};
                QString newCode, newPrice;
                if (lookup(switchList, line.ProductCode, newCode, newPrice)) {
                    anySwitched = true;
                    switched[i] = true;
                    line.ProductCode = newCode;
                    if (!newPrice.isEmpty()) {
                        const double unit = parseNumber(newPrice).value_or(0);
                        const double net = line.QtyOrdered * unit;
                        saved[i] = {unit, net, roundMoney(line.VATRate * unit / 100),
                                    roundMoney(line.VATRate * net / 100)};
                    }
                    line.UnitNet = line.LineNet = line.UnitVAT = line.LineVAT = 0;
                }
                totals.TotalLineNet += line.LineNet;
                totals.TotalLineVAT += line.LineVAT;
            }
        }
        if (!anySwitched || !entry.write) {
            runWriter(entry);
            return;
        }

        // The additional order: the switched lines at positions 1 to k with
        // their kept or new amounts, under the additional-order account.
        OrderRecords extraOrder = order;
        OrderTotals extraTotals = totals;
        int k = 0;
        double net = 0, vat = 0;
        for (int i = 1; i <= n; ++i) {
            if (!switched[i])
                continue;
            ++k;
            extraOrder.lines[k] = order.lines[i];
            extraOrder.lines[k].UnitNet = saved[i].unitNet;
            extraOrder.lines[k].LineNet = saved[i].lineNet;
            extraOrder.lines[k].UnitVAT = saved[i].unitVat;
            extraOrder.lines[k].LineVAT = saved[i].lineVat;
            net += saved[i].lineNet;
            vat += saved[i].lineVat;
        }
        extraOrder.ordCustomer.AccountCode = d.site.additionalOrderAccount;
        extraTotals.newLineNumber = k;
        extraTotals.TotalLineNet = net;
        extraTotals.TotalLineVAT = vat;
        const QString extraId = d.site.additionalOrderPrefix + d.orderId;
        WriterCall extra = call(extraId, extraOrder, extraTotals);
        mainWriterRan = true;
        if (!entry.write(extra)) {
            tracking = QLatin1String(entry.tracking);
            failureText = QLatin1String(entry.failureText) + kCrLf + QStringLiteral("The additional order ") + extraId
                          + QStringLiteral(" could not be sent, so nothing of the order was sent");
            if (!extra.failureDetail.isEmpty())
                failureText += kCrLf + extra.failureDetail;
            return;
        }
        runWriter(entry);
        if (failureText.isEmpty())
            return;
        const QString extraFile = QStringLiteral("ord_") + horizonOrderReference(d.site.sitePrefix, extraId)
                                  + QStringLiteral(".xml");
        failureText += kCrLf + QStringLiteral("The additional order ") + extraFile
                       + QStringLiteral(" was delivered before the main order failed: the next attempt sends it "
                                        "again, so Horizon may hold ")
                       + extraFile + QStringLiteral(" twice");
    }

    // The writer that cmbSystem names, if any.
    void runWriterOf(const QString& system)
    {
        const OrderWriterTable& writers = d.writers ? *d.writers : orderWriterTable();
        for (const OrderWriterEntry& entry : writers) {
            if (system != QLatin1String(entry.system))
                continue;
            if (system == QLatin1String("Horizon"))
                runHorizon(entry);
            else
                runWriter(entry);
            return;
        }
    }

    bool run(const OrderReader& readOrder)
    {
        bool success = true;
        readOrder(order, totals, success, failureText);
        tracking = QStringLiteral("2.2");
        if (!failureText.isEmpty()) {
            ctx.state.ErrorText += failedOrderBlock(ctx, QString(), d.orderId, failureText);
            logFailure(ctx, QString(), d.orderId, failureText);
            return false;
        }
        if (order.header.WebOrderReference.isEmpty())
            return true;

        tracking = QStringLiteral("2.3");
        if (order.delCustomer.Name.isEmpty() && order.delCustomer.Address.isEmpty())
            order.delCustomer = order.ordCustomer;
        tracking = QStringLiteral("2.4");
        if (order.InvoiceCustomer.Name.isEmpty() && order.InvoiceCustomer.Address.isEmpty())
            order.InvoiceCustomer = order.ordCustomer;
        tracking = QStringLiteral("2.5");
        if (isZeroDate(order.header.OrderDate))
            order.header.OrderDate = QDateTime(ctx.clock.now().date(), QTime(0, 0));
        tracking = QStringLiteral("2.6");
        fillFromCustomer(order.delCustomer, order.ordCustomer);
        fillFromCustomer(order.InvoiceCustomer, order.ordCustomer);

        // SpicerLink gets the order as read: lines that a writer adds (a
        // carriage record) or compacts (the Horizon split) never reach it.
        // Its text is made before anything is delivered, so that a value it
        // cannot carry fails the order while the order is still the shop's.
        std::optional<QString> spicerLinkText;
        if (spicerLinkOn()) {
            OrderRecords asRead = order;
            Status valuesFit = Status::success();
            spicerLinkText = buildSpicerLinkText(ctx, d.orderId, totals.newLineNumber, asRead, &valuesFit);
            if (!valuesFit)
                failureText = QStringLiteral("Couldn't write the SpicerLink order file: ") + valuesFit.errorText();
        }

        // Nothing is delivered while SpicerLink still has to take the file
        // this order would overwrite; the next pass tries again.
        if (spicerLinkText && failureText.isEmpty()) {
            const Status free = spicerLinkFileTaken(ctx, d.orderId);
            if (!free)
                failureText = free.errorText();
        }

        tracking = QStringLiteral("2.7");
        const QString& system = ctx.settings.cmbSystem;
        const int waitingBefore = ctx.state.deadServers.waitingTotal();
        if (failureText.isEmpty())
            runWriterOf(system);
        // Its server failed earlier in the pass: the order waits, counted in
        // the pass's closing line rather than a block of its own.
        if (!failureText.isEmpty() && ctx.state.deadServers.waitingTotal() > waitingBefore)
            return false;

        const QString sitePart = sitePartOf(d.site.sitePrefix);
        if (spicerLinkText && failureText.isEmpty()) {
            tracking = QStringLiteral("2.11");
            QString why;
            const bool written = SaveSpicerLinkFile(ctx, *spicerLinkText, d.orderId, d.site.documentPath, d.silent,
                                                    &why);
            if (!mainWriterRan && !written) {
                failureText = QStringLiteral("Couldn't write the SpicerLink order file") + kCrLf + why;
            } else if (!written) {
                // The back office has the order, which is marked taken; the
                // SpicerLink file that did not follow it is put on record.
                const QString text = QStringLiteral("Web Order Ref: ") + sitePart + loggedOrderId(d.orderId)
                                     + QStringLiteral(" went to ") + system
                                     + QStringLiteral(", but its SpicerLink order file could not be written: ")
                                     + withLoggedOrderId(why, d.orderId);
                ctx.state.ErrorText += kCrLf + ctx.log.stamp() + QStringLiteral(" - ") + text;
                ctx.log.write(ctx.log.stamp() + QLatin1Char(' ') + text);
            }
        } else if (!mainWriterRan && failureText.isEmpty()) {
            // A back office that no writer takes: nothing was delivered.
            tracking = QStringLiteral("2.7");
            failureText = QStringLiteral("No order writer for the back-office system \"") + system
                          + QStringLiteral("\": the order was not delivered");
        }

        if (failureText.isEmpty()) {
            ctx.state.AuditTrailText += deliveredOrderBlock(ctx, d.site.sitePrefix, d.orderId);
            return true;
        }
        ctx.state.ErrorText += failedOrderBlock(ctx, sitePart, d.orderId, failureText);
        logFailure(ctx, sitePart, d.orderId, failureText);
        return false;
    }

    bool fail(const QString& description)
    {
        const QString text = QStringLiteral("Error (") + tracking + QStringLiteral(") ") + description + kCrLf
                             + stampInBrackets(ctx);
        ctx.state.ErrorText += kCrLf + text + kCrLf + QString(67, QLatin1Char('-'));
        ctx.log.write(text);
        return false;
    }
};

} // namespace

QString deliveredOrderBlock(const Context& ctx, const QString& sitePrefix, const QString& orderId)
{
    return kCrLf + kCrLf + stampInBrackets(ctx) + kCrLf + QStringLiteral("Web Order number:      ")
           + sitePartOf(sitePrefix) + PadFixedWidth(orderId, 10, false) + kCrLf + QString(41, QLatin1Char('-'));
}

QString failedOrderBlock(const Context& ctx, const QString& sitePart, const QString& orderId,
                         const QString& failureText)
{
    return kCrLf + kCrLf + stampInBrackets(ctx) + kCrLf + QStringLiteral("Web Order Ref: ") + sitePart
           + loggedOrderId(orderId) + kCrLf + kCrLf + withLoggedOrderId(failureText, orderId) + kCrLf
           + QStringLiteral("File not processed") + kCrLf + QString(67, QLatin1Char('-'));
}

bool SendOrderToBackOffice(Context& ctx, const OrderDelivery& delivery, OrderRecords& order,
                           const OrderReader& readOrder)
{
    Dispatch dispatch{ctx, delivery, order, {}, {}};
    try {
        return dispatch.run(readOrder);
    } catch (const std::exception& e) {
        return dispatch.fail(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace quorvel
