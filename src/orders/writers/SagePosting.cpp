/*
 * Posts one order to Sage, as a sales order or an invoice, through the accounting engine held in
 * the program's state. PostSageOrder picks the account, creates the posting and sets its number.
 * It then fills the header with setHeader, adds one item per product line with setProductItem and
 * possibly a carriage item, and calls Update. Posting and Item write each step's reference into
 * one shared tracking string before setting a field. When the engine throws, or the code throws a
 * SageFailure, the catch blocks therefore report the step last started.
 */
#include "orders/writers/SagePosting.h"

#include "adapters/AccountingEngine.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/Context.h"
#include "core/Log.h"
#include "core/Numbers.h"
#include "core/Person.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "orders/WebText.h"

#include <exception>
#include <memory>

namespace quorvel {

namespace {

// A step the engine or the order's data could not take; reported with the
// tracking reference of the step.
struct SageFailure {
    // Thrown by this file's own checks; caught in PostSageOrder alongside std::exception.
    QString description;
};

QVariant int16Value(int16_t v)
{
    // The engine gets a 16-bit integer rather than an int; byteValue does the same for one byte.
    return QVariant::fromValue<qint16>(v);
}
QVariant byteValue(uint8_t v)
{
    return QVariant::fromValue<quint8>(v);
}

// Line k of a CR LF separated text, cut to `width` characters.
QString lineOf(const QString& text, int k, int width)
{
    // Each line is cut to its width: 60 for address, note and comment lines.
    return GetField(text, k, kCrLf).left(width);
}

// The posting under way: every field is set under its own tracking
// reference, so a failure names the field it stopped at.
struct Posting {
    // Both references belong to PostSageOrder's locals, so a Posting must not outlive that call.
    AccountingPosting& posting;
    QString& tracking;

    void header(const char* step, const char* name, const QVariant& value)
    {
        // Tracking is set before the call, so an exception thrown by setHeader reports this step.
        tracking = QLatin1String(step);
        posting.setHeader(QLatin1String(name), value);
    }
};

struct Item {
    AccountingItem& item;
    QString& tracking;

    void field(const char* step, const char* name, const QVariant& value)
    {
        tracking = QLatin1String(step);
        item.setField(QLatin1String(name), value);
    }
};

bool onAccount(const Settings& s, const OrderHeader& h)
{
    // Payment status 2, or the setting at "1" for every order, counts as on account.
    return h.PaymentStatus == 2 || s.chkSage_Everything_On_Account == QLatin1String("1");
}

QString carriageTaxCode(const Settings& s, const OrderHeader& h)
{
    // Any delivery VAT takes the txtVATCode_17 code; none takes the txtVATCode_0 code.
    return h.DeliveryVAT != 0 ? s.txtVATCode_17 : s.txtVATCode_0;
}

// The department of every product item: a number from 0 to 999, rounded to
// a whole one; nothing otherwise.
std::optional<int16_t> department(const Settings& s)
{
    const std::optional<double> n = parseNumber(s.txtSage_Default_Sales_Department);
    // An unreadable setting, or one outside 0 to 999, leaves DEPT_NUMBER unset on every item.
    if (!n || *n < 0 || *n > 999)
        return std::nullopt;
    return toInt16(*n);
}

void setHeader(const Context& ctx, Posting& p, bool salesOrder, const QString& account, const QString& reference,
               const QString& carriageCode, const OrderRecords& order)
{
    const Settings& s = ctx.settings;
    const OrderHeader& h = order.header;
    const CustomerRecord& ord = order.ordCustomer;
    const CustomerRecord& del = order.delCustomer;

    p.header("22.5 (Sage Account Ref Error)", "ACCOUNT_REF", account);
    p.header("22.6", "NAME", (ord.CompanyName.isEmpty() ? ord.Name : ord.CompanyName).left(60));
    p.header("22.7", "ADDRESS_1", lineOf(ord.Address, 1, 60));
    p.header("22.8", "ADDRESS_2", lineOf(ord.Address, 2, 60));
    p.header("22.9", "ADDRESS_3", lineOf(ord.Address, 3, 60));
    p.header("22.10", "ADDRESS_4", lineOf(ord.Address, 4, 60));
    p.header("22.11", "ADDRESS_5", ord.Postcode.left(60));
    // A two-letter delivery country code is used as it stands; anything else takes the default
    // country code.
    p.header("22.12", "COUNTRY_CODE", del.CountryCode.size() == 2 ? del.CountryCode : s.txtPulseDefaultCountryCode);
    p.header("22.12", "DEL_ADDRESS_1", lineOf(del.Address, 1, 60));
    p.header("22.13", "DEL_ADDRESS_2", lineOf(del.Address, 2, 60));
    p.header("22.14", "DEL_ADDRESS_3", lineOf(del.Address, 3, 60));
    p.header("22.16", "DEL_ADDRESS_4", lineOf(del.Address, 4, 60));
    p.header("22.17", "DEL_ADDRESS_5", del.Postcode.left(60));
    p.header("22.18", "CUST_TEL_NUMBER", ord.Telephone.left(30));
    p.header("22.19", "CONTACT_NAME", ord.Name.left(30));

    // Set before parsing, so a tax code that will not parse is reported under this step.
    p.tracking = QStringLiteral("22.20 - Tax Code should be numeric. No T");
    const std::optional<int16_t> taxCode = parseInt16(s.txtVATCode_17);
    // The failure shows the setting's text as it stands.
    if (!taxCode)
        throw SageFailure{QStringLiteral("The standard tax code \"") + s.txtVATCode_17
                          + QStringLiteral("\" is not a whole number from -32768 to 32767")};
    p.header("22.20 - Tax Code should be numeric. No T", "GLOBAL_TAX_CODE", int16Value(*taxCode));
    p.header("22.21", "GLOBAL_NOM_CODE", s.txtSageSalesNomCode);
    // A sales order carries the order's date; an invoice gets type code 0 and today's date from
    // the clock.
    if (salesOrder) {
        p.header("22.21.5", "ORDER_DATE", h.OrderDate.date());
    } else {
        p.header("22.21.5", "INVOICE_TYPE_CODE", byteValue(0));
        p.header("22.21.5", "INVOICE_DATE", ctx.clock.now().date());
    }
    p.header("22.22", "NOTES_1", lineOf(h.DespatchNotes, 1, 60));
    p.header("22.23", "NOTES_2", lineOf(h.DespatchNotes, 2, 60));
    p.header("22.24", "NOTES_3", lineOf(h.DespatchNotes, 3, 60));
    p.header("22.25", "TAKEN_BY", QStringLiteral("Tirovan - ") + reference);
    p.header("22.26", "CUST_ORDER_NUMBER", h.PORef.left(30));
    p.header("22.27", "PAYMENT_REF", h.CreditCardAuthCode.left(30));
    const bool paysOnAccount = onAccount(s, h);
    // On account, the payment type is set and nothing counts as prepaid; otherwise the order's pay
    // value is the prepaid amount.
    if (paysOnAccount)
        p.header("22.28", "PAYMENT_TYPE", int16Value(4));
    p.header("22.28", "AMOUNT_PREPAID", paysOnAccount ? 0.0 : h.PayValue);

    p.tracking = QStringLiteral("22.29");
    // Carriage goes on the header only when there is a charge and no carriage stock code. With a
    // code, PostSageOrder adds it as an item instead, so a charge is sent one way only.
    if (h.DeliveryNet > 0 && carriageCode.isEmpty()) {
        p.header("22.30", "CARR_NET", h.DeliveryNet);
        p.header("22.31", "CARR_NOM_CODE", s.txtSageDeliveryNomCode);
        p.header("22.32", "CARR_TAX", h.DeliveryVAT);
        p.header("22.33", "CARR_TAX_CODE", carriageTaxCode(s, h));
    }
}

void setProductItem(const Settings& s, Item& it, const OrderLine& line)
{
    // With the setting at "1" the stock code tells only VAT from no VAT: S1 for a line with a VAT
    // rate, S2 for one without.
    if (s.chkSageUseS1productCode == QLatin1String("1"))
        it.field("22.36", "STOCK_CODE", line.VATRate != 0 ? QStringLiteral("S1") : QStringLiteral("S2"));
    else
        it.field("22.37", "STOCK_CODE", DecodeWebText(line.ProductCode).left(30));
    it.field("22.38", "DESCRIPTION", DecodeWebText(line.ProductDescription).left(60));
    it.field("22.39", "NOMINAL_CODE", s.txtSageSalesNomCode);
    it.field("22.40", "TAX_CODE", line.VATCode);
    it.tracking = QStringLiteral("22.41");
    // The department setting is read again for every line; a missing one leaves tracking at 22.41
    // for the quantity.
    if (const std::optional<int16_t> dept = department(s))
        it.field("22.41", "DEPT_NUMBER", int16Value(*dept));
    // QtyOrdered is converted so the engine gets a floating-point quantity, like the money fields.
    it.field("22.41", "QTY_ORDER", static_cast<double>(line.QtyOrdered));
    it.field("22.42", "UNIT_PRICE", line.UnitNet);
    it.field("22.44", "NET_AMOUNT", line.LineNet);
    it.field("22.45", "FULL_NET_AMOUNT", line.LineNet);
    it.field("22.46", "TAX_AMOUNT", line.LineVAT);
    it.field("22.47", "COMMENT_1", lineOf(line.LineRef, 1, 60));
    it.field("22.48", "COMMENT_2", lineOf(line.LineRef, 2, 60));
    it.field("22.49", "UNIT_OF_SALE", QString::number(line.PackSize));
    it.field("22.50", "ADD_DISC_RATE", 0.0);
    it.field("22.51", "DISCOUNT_AMOUNT", 0.0);
    it.field("22.52", "TAX_RATE", line.VATRate);
}

void setCarriageItem(const Settings& s, Item& it, const QString& carriageCode, const OrderHeader& h)
{
    it.field("22.56", "STOCK_CODE", carriageCode);
    it.field("22.57", "DESCRIPTION", QStringLiteral("Carriage"));
    it.field("22.58", "TAX_CODE", carriageTaxCode(s, h));
    it.field("22.59", "QTY_ORDER", 1.0);
    it.field("22.60", "UNIT_PRICE", h.DeliveryNet);
    it.field("22.61", "NET_AMOUNT", h.DeliveryNet);
    it.field("22.62", "FULL_NET_AMOUNT", h.DeliveryNet);
    it.field("22.63", "TAX_AMOUNT", h.DeliveryVAT);
    it.field("22.64", "COMMENT_1", QString());
    it.field("22.65", "COMMENT_2", QString());
    it.field("22.66", "UNIT_OF_SALE", QString());
    it.field("22.67", "ADD_DISC_RATE", 0.0);
    it.field("22.68", "DISCOUNT_AMOUNT", 0.0);
    // A carriage with VAT takes the default tax rate; one without takes 0.
    it.field("22.69", "TAX_RATE", h.DeliveryVAT == 0 ? 0.0 : s.txtDefaultTaxRate);
}

void report(Context& ctx, bool silent, const QString& text, QString* detail)
{
    if (detail)
        *detail = text;
    // Logged with the stamp on its own line, then the text.
    if (silent)
        ctx.log.write(ctx.log.stamp() + kCrLf + text);
    else
        ctx.person.showMessage(text);
}

void reportLinkError(Context& ctx, bool silent, const QString& description, const QString& tracking, QString* detail)
{
    report(ctx, silent,
           QStringLiteral("Sage link error.") + kCrLf + description + kCrLf + QStringLiteral("Err ref: ") + tracking,
           detail);
}

} // namespace

bool PostSageOrder(Context& ctx, const QString& orderId, int32_t& lineCount, const QString& surferCode,
                   const QString& carriageCode, bool silent, const OrderRecords& order, const QString& sitePrefix,
                   QString* failureDetail)
{
    const Settings& s = ctx.settings;
    const OrderHeader& h = order.header;
    const QString reference = sitePrefix.isEmpty() ? orderId : sitePrefix + QLatin1Char('_') + orderId;
    QString tracking = QStringLiteral("22.1");
    std::unique_ptr<AccountingPosting> posting;
    try {
        // The ordering customer's account wins when it holds more than blanks; otherwise the
        // surfer code is used.
        const QString account = trimBlanks(order.ordCustomer.AccountCode).isEmpty() ? surferCode
                                                                                    : order.ordCustomer.AccountCode;
        if (account.isEmpty()) {
            // Reported plainly, without the link-error heading or a tracking reference, and before
            // any engine call.
            report(ctx, silent, QStringLiteral("There is no Sage Account ref"), failureDetail);
            return false;
        }

        tracking = QStringLiteral("22.2");
        // Both the workspace and the connected flag must be set; either one missing fails at step
        // 22.2.
        if (!ctx.state.SageWorkspace || !ctx.state.SageConnected)
            throw SageFailure{QStringLiteral("The program is not connected to Sage")};
        const bool salesOrder = s.optSageModule == QLatin1String("1");
        const QString kind = salesOrder ? QStringLiteral("SOPPost") : QStringLiteral("InvoicePost");
        // The posting is owned here and released when the function returns, on every path,
        // including a caught exception.
        posting = ctx.state.SageWorkspace->CreateObject(kind);
        if (!posting)
            throw SageFailure{QStringLiteral("Sage could not create a \"") + kind + QStringLiteral("\" posting")};

        Posting p{*posting, tracking};
        if (salesOrder) {
            tracking = QStringLiteral("22.4");
            p.header("22.4", "ORDER_NUMBER", posting->GetNextNumber());
        } else {
            tracking = QStringLiteral("22.4a");
            // The invoice posting gets its type before its number is taken.
            posting->setType(261);
            tracking = QStringLiteral("22.4b");
            p.header("22.4b", "INVOICE_NUMBER", posting->GetNextNumber());
        }
        setHeader(ctx, p, salesOrder, account, reference, carriageCode, order);

        tracking = QStringLiteral("22.34");
        // Copied because lineCount is the caller's and grows below when a carriage item is added.
        const int32_t productLines = lineCount;
        for (int32_t i = 1; i <= productLines; ++i) {
            // Tracking moves to 22.35 once the item exists, setProductItem then moves it field by
            // field, and 22.53 marks a finished line.
            Item it{posting->addItem(), tracking};
            tracking = QStringLiteral("22.35");
            const OrderLine& line = order.lines[i];
            setProductItem(s, it, line);
            tracking = QStringLiteral("22.53");
        }

        tracking = QStringLiteral("22.54");
        if (h.DeliveryNet > 0 && !carriageCode.isEmpty()) {
            tracking = QStringLiteral("22.55");
            // The caller's lineCount grows by one for the carriage item: 3 product lines give 4.
            ++lineCount;
            Item it{posting->addItem(), tracking};
            setCarriageItem(s, it, carriageCode, h);
            tracking = QStringLiteral("22.70");
        }

        tracking = QStringLiteral("22.71");
        // A null result, or one that reads false, counts as a failed post.
        const QVariant updated = posting->Update();
        if (!updated.isNull() && updated.toBool())
            return true;
        // Without an engine, the code and text come from a default AccountingError.
        const AccountingError error = ctx.state.SageEngine ? ctx.state.SageEngine->LastError() : AccountingError{};
        report(ctx, silent,
               QStringLiteral("Post to sage Failed for sage Account \"") + account + QLatin1Char('"') + kCrLf
                   + QString::number(error.Code) + QStringLiteral(" - ") + error.Text,
               failureDetail);
        return false;
    } catch (const SageFailure& failure) {
        // Both kinds of exception are reported with the step held in tracking; the function then
        // returns false below.
        reportLinkError(ctx, silent, failure.description, tracking, failureDetail);
    } catch (const std::exception& e) {
        reportLinkError(ctx, silent, QString::fromLocal8Bit(e.what()), tracking, failureDetail);
    }
    return false;
}

} // namespace quorvel
