/*
 * Reads one platform order, a JSON object, into the order header, numbered lines, addresses and
 * totals. TiroXOrderRead::run walks fixed steps (header with payments and shipping, lines,
 * discount and tax, addresses, customer), recording a marker before each so a failure can say
 * where it stopped. Hard faults throw ReadFailure, which PopulateTiroXOrderFromJson turns into
 * error text naming the marker; soft faults such as a refused payment or no lines set the error
 * text directly and end the read early. success is only ever set false here, never true.
 */
#include "orders/RestOrderReader.h"

#include "core/Clock.h"
#include "core/Context.h"
#include "core/Numbers.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "platform/JsonAddressReaders.h"
#include "platform/JsonValue.h"
#include "platform/OstrelCalls.h"

#include <cmath>
#include <optional>
#include <string_view>

namespace quorvel {

namespace {

// Ends the read; the description goes into the error text with the step.
struct ReadFailure {
    QString description;
};

// Wraps the key in double quotes for messages, so key sku is shown as "sku".
QString nameOf(std::string_view key)
{
    return QLatin1Char('"') + QString::fromUtf8(key.data(), qsizetype(key.size())) + QLatin1Char('"');
}

// --- Reading members. An absent member reads as "" or 0; the strict forms
// fail on null, the lenient ones read null as "".

void requireScalar(const JsonValue& v, std::string_view key)
{
    // Only arrays and objects fail; null and absent values pass here and are left to the caller.
    if (v.isArray() || v.isObject())
        throw ReadFailure{QStringLiteral("Type mismatch: ") + nameOf(key) + QStringLiteral(" is not a single value")};
}

QString strictText(const JsonValue& object, std::string_view key)
{
    const JsonValue& v = object[key];
    if (v.isNull())
        throw ReadFailure{QStringLiteral("Invalid use of Null: ") + nameOf(key) + QStringLiteral(" is null")};
    requireScalar(v, key);
    return v.text();
}

QString lenientText(const JsonValue& object, std::string_view key)
{
    const JsonValue& v = object[key];
    requireScalar(v, key);
    return v.text();
}

// The value as a number, or nothing when it is none. A number beyond a
// double's range ends the read: it must not pass as 0.
std::optional<double> numberOf(const JsonValue& v, std::string_view key)
{
    // ok false means the value is not a number, giving nullopt; outOfRange is checked first so an
    // overflowing value is never mistaken for a non-number.
    bool ok = false;
    bool outOfRange = false;
    const double n = v.toDouble(&ok, &outOfRange);
    if (outOfRange)
        throw ReadFailure{QStringLiteral("Overflow: ") + nameOf(key) + QStringLiteral(" is out of range")};
    return ok ? std::optional<double>(n) : std::nullopt;
}

double strictNumber(const JsonValue& object, std::string_view key)
{
    const JsonValue& v = object[key];
    // Three outcomes: null fails as null, a value that is not a number fails as a type mismatch,
    // anything else returns its double.
    if (v.isNull())
        throw ReadFailure{QStringLiteral("Invalid use of Null: ") + nameOf(key) + QStringLiteral(" is null")};
    const std::optional<double> n = numberOf(v, key);
    if (!n)
        throw ReadFailure{QStringLiteral("Type mismatch: ") + nameOf(key) + QStringLiteral(" is not a number")};
    return *n;
}

const JsonValue& requireObject(const JsonValue& object, std::string_view key)
{
    const JsonValue& v = object[key];
    // An absent member is not an object either, so every key asked for this way must be present.
    if (!v.isObject())
        throw ReadFailure{QStringLiteral("Object required: ") + nameOf(key) + QStringLiteral(" is not an object")};
    return v;
}

// The "data" array of a member such as "payment" or "items".
const JsonValue::Array& dataArray(const JsonValue& object, std::string_view key)
{
    // Expects the shape {"key": {"data": [...]}}; a missing wrapper object and a wrapper without
    // an array fail with different messages.
    const JsonValue& data = requireObject(object, key)["data"];
    if (!data.isArray())
        throw ReadFailure{QStringLiteral("Object required: ") + nameOf(key) + QStringLiteral(" has no data array")};
    return data.items();
}

int32_t toWhole32(double value, std::string_view key)
{
    // Quantities must fit a 32-bit integer; toInt32 giving nothing ends the read as an overflow.
    const std::optional<int32_t> n = toInt32(value);
    if (!n)
        throw ReadFailure{QStringLiteral("Overflow: ") + nameOf(key) + QStringLiteral(" is out of range")};
    return *n;
}

double divide(double numerator, double denominator)
{
    // A zero denominator ends the read instead of letting an infinite or NaN amount reach the
    // order, e.g. a nonzero discount over a subtotal of 0.
    if (denominator == 0)
        throw ReadFailure{QStringLiteral("Division by zero")};
    return numerator / denominator;
}

// Free text for order documents: apostrophes become grave accents, line
// breaks blanks.
QString documentText(QString text)
{
    text.replace(QLatin1Char('\''), QChar(0x60));
    // CRLF pairs are replaced before lone CR and LF, so each Windows line break becomes one blank
    // rather than two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

bool isNumericZero(const JsonValue& v)
{
    // Null, arrays and objects never count as zero; numberOf is given the key "id" so an
    // overflowing item id is reported under that name.
    if (v.isNull() || v.isArray() || v.isObject())
        return false;
    const std::optional<double> n = numberOf(v, "id");
    return n && *n == 0;
}

class TiroXOrderRead {
public:
    TiroXOrderRead(Context& ctx, const JsonValue& thisOrder, OrderTotals& totals, QString& errorText,
                   const QString& prefixToStrip, OrderRecords& order, const QString& baseUrl, const QString& apiKey,
                   bool useAddressLine3)
        : m_ctx(ctx), m_s(ctx.settings), m_o(thisOrder), m_totals(totals), m_error(errorText), m_prefix(prefixToStrip),
          m_order(order), m_h(order.header), m_baseUrl(baseUrl), m_apiKey(apiKey), m_useAddressLine3(useAddressLine3)
    {
    }

    void run()
    {
        // The first marker is set before the object check, so an order that is not an object
        // reports step tiroX 1.4.
        step(QStringLiteral("tiroX 1.4"));
        // Error text and totals are reset so nothing from an earlier read through the same
        // references survives into this order.
        m_error.clear();
        m_totals = OrderTotals{};
        if (!m_o.isObject())
            throw ReadFailure{QStringLiteral("Object required: the order is not a JSON object")};

        readHeader();
        step(QStringLiteral("Lines items"));
        bool linesPresent = false;
        // Lines are read only when the header left no soft error; an order with no kept lines also
        // becomes a soft error naming its reference.
        if (m_error.isEmpty()) {
            linesPresent = readLines();
            step(QStringLiteral("1.3"));
            if (!linesPresent)
                m_error = QStringLiteral("No order lines present for web order: ") + m_h.WebOrderReference;
        }
        if (!m_error.isEmpty())
            return;

        step(QStringLiteral("tiroX 1.31"));
        // With a percentage discount the line amounts were already reduced, so tax and pay value
        // are rebuilt: delivery VAT 1 and line VAT 18 make tax 19, and with delivery net 5 and
        // line net 90 PayValue becomes 114.
        if (m_discountPercentage > 0) {
            m_taxTotal = m_h.DeliveryVAT + m_totals.TotalLineVAT;
            m_h.PayValue = m_h.DeliveryNet + m_totals.TotalLineNet + m_taxTotal;
        }
        step(QStringLiteral("tiroX 1.32"));
        reconcileTax(m_taxTotal, m_h, m_order.lines, m_totals);
        step(QStringLiteral("tiroX 1.35"));

        // Addresses are read before the customer so readCustomer can fill only what the billing
        // address left empty.
        readAddresses();
        step(QStringLiteral("tiroX 1.39"));
        readCustomer();

        step(QStringLiteral("tiroX 1.4"));
        // The order total is summed from line and delivery amounts, not taken from the platform's
        // total, and copied into the totals for the caller.
        m_h.Total = m_totals.TotalLineVAT + m_totals.TotalLineNet + m_h.DeliveryNet + m_h.DeliveryVAT;
        m_totals.OrderTotal = m_h.Total;
    }

    const QString& marker() const { return m_marker; }

private:
    void step(const QString& marker) { m_marker = marker; }

    void readHeader()
    {
        step(QStringLiteral("WebOrderReference id"));
        m_h.WebOrderReference = strictText(m_o, "id");
        m_h.OrderTime = QStringLiteral("00:00:00");

        step(QStringLiteral("OrderDate created_at"));
        const double epoch = strictNumber(m_o, "created_at");
        // Fractional seconds are rounded to whole ones; the finite and 1e12 bounds keep the
        // conversion to qint64 and addSecs in range, so e.g. 1.7e9 passes and 1e13 fails.
        const double seconds = std::nearbyint(epoch);
        if (!std::isfinite(seconds) || std::fabs(seconds) > 1e12)
            throw ReadFailure{QStringLiteral("Overflow: \"created_at\" is out of range")};
        // The platform's seconds are taken as they stand, without a time-zone
        // conversion; only summer time, when in force now, adds an hour. The
        // result is held as UTC so that no local time-zone rule moves its
        // fields again (a local time in the spring gap would be shifted).
        QDateTime date = QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC).addSecs(qint64(seconds));
        if (IsDaylightSavingTime(m_ctx.clock))
            date = date.addSecs(3600);
        m_h.OrderDate = date;
        m_h.OrderTime = date.toString(QStringLiteral("HH:mm:ss"));

        step(QStringLiteral("api_managed"));
        const JsonValue& apiManaged = m_o["api_managed"];
        requireScalar(apiManaged, "api_managed");
        m_apiManaged = !apiManaged.isNull() && apiManaged.toBool();

        step(QStringLiteral("DespatchNotes note"));
        // The shipping address must be an object even here; its note comes first and the order's
        // note follows after one blank, e.g. "Side door" and "Call first" give "Side door Call
        // first".
        QString notes = lenientText(requireObject(m_o, "shipping_address"), "note");
        if (m_o["note"].hasValue()) {
            if (!notes.isEmpty())
                notes += QLatin1Char(' ');
            notes += lenientText(m_o, "note");
        }
        m_h.DespatchNotes = documentText(notes);

        step(QStringLiteral("PORef po_reference"));
        m_h.PORef = documentText(lenientText(m_o, "po_reference"));

        step(QStringLiteral("CurrencyCode currency"));
        m_h.CurrencyCode = strictText(m_o, "currency");

        // Payments and shipping are read before the discount step because the free-delivery test
        // below compares the discount with DeliveryNet.
        readPayments();
        readShipping();

        step(QStringLiteral("TotalTax tax"));
        m_taxTotal = strictNumber(m_o, "tax");
        m_h.TotalTax = m_taxTotal;
        // Tax-free only when tax is exactly 0; that gives a zero header rate, otherwise the
        // default rate setting, and later forces every line to the zero VAT code.
        m_h.TaxFree = m_taxTotal == 0 ? 1 : 0;
        m_h.VATRate = m_h.TaxFree == 1 ? 0.0 : m_s.txtDefaultTaxRate;
        step(m_h.TaxFree == 1 ? QStringLiteral("tiroX 1.11") : QStringLiteral("tiroX 1.12"));

        step(QStringLiteral("PayValue total"));
        m_h.PayValue = strictNumber(m_o, "total");

        step(QStringLiteral("DiscountValue discount"));
        // The header discount is the order discount plus the coupon discount, rounded after each
        // addition; readLine may add item coupons to the same sum later.
        m_discountSum = strictNumber(m_o, "discount");
        m_h.DiscountValue = roundMoney(m_discountSum);
        step(QStringLiteral("DiscountValue coupon_discount"));
        m_discountSum += strictNumber(m_o, "coupon_discount");
        m_h.DiscountValue = roundMoney(m_discountSum);
        step(QStringLiteral("Subtotal subtotal"));
        const double subtotal = roundMoney(strictNumber(m_o, "subtotal"));
        step(QStringLiteral("DiscountPercentage"));
        // Three cases: no discount; a discount exactly equal to the delivery net, taken as free
        // delivery, which zeroes DeliveryNet; else a percentage of the subtotal, e.g. 15 of 60
        // gives 25, and a 0 subtotal ends the read.
        if (m_discountSum == 0) {
            m_discountPercentage = 0;
        } else if (m_discountSum == m_h.DeliveryNet) {
            // The discount is free delivery.
            m_discountPercentage = 0;
            m_h.DeliveryNet = 0;
        } else {
            m_discountPercentage = divide(m_discountSum, subtotal) * 100;
        }
    }

    void readPayments()
    {
        step(QStringLiteral("PayMethod payment"));
        // Each payment entry overwrites the header's method, auth code and status, so the last
        // entry's values stay; an error set by an earlier entry is not cleared by a later accepted
        // one.
        for (const JsonValue& entry : dataArray(m_o, "payment")) {
            step(QStringLiteral("PayMethod title"));
            m_h.PayMethod = strictText(entry, "title");
            step(QStringLiteral("CreditCardAuthCode gateway"));
            m_h.CreditCardAuthCode = lenientText(requireObject(entry, "gateway"), "authorization");

            step(QStringLiteral("PaymentStatus status_id"));
            const JsonValue& statusId = entry["status_id"];
            // A null status is a soft error: the entry is skipped and the header read goes on, but
            // the lines are then not read and the order fails through m_error.
            if (statusId.isNull()) {
                m_error = QStringLiteral("There is no status for pay method: ") + m_h.PayMethod;
                continue;
            }
            const std::optional<double> n = numberOf(statusId, "status_id");
            // The status must be a number that fits 16 bits; anything else ends the read.
            const std::optional<int16_t> s = n ? toInt16(*n) : std::nullopt;
            if (!s)
                throw ReadFailure{QStringLiteral("Type mismatch: \"status_id\" is not a 16-bit number")};
            const QString& accepted = m_s.chkTiroXPaymentStatus;
            // on(n) is true when field n of the payment-status setting, split on "|", is exactly
            // "1".
            const auto on = [&](int field) {
                return GetField(accepted, field, QStringLiteral("|")) == QLatin1String("1");
            };
            // Status 9 maps to PaymentStatus 2 and statuses 7 and 1 to 1, each only when its
            // setting field is on; e.g. status 7 with field 2 off falls to the refusal branch.
            if (*s == 9 && on(3)) {
                m_h.PaymentStatus = 2;
            } else if (*s == 7 && on(2)) {
                m_h.PaymentStatus = 1;
            } else if (*s == 1 && on(1)) {
                m_h.PaymentStatus = 1;
            } else {
                // A refused payment must fail the order, also when the
                // platform gives no status text for it.
                const QString status = lenientText(entry, "status");
                // Uses the platform's status text when it has any non-blank text, else names the
                // number, e.g. "Payment status_id is 4".
                m_error = status.trimmed().isEmpty() ? QStringLiteral("Payment status_id is ") + QString::number(*s)
                                                     : status;
            }
        }
    }

    void readShipping()
    {
        step(QStringLiteral("DeliveryMethod shipping"));
        // Delivery amounts are zeroed and then summed over all shipping entries; null amounts are
        // skipped and the method title is the last entry's.
        m_h.DeliveryNet = 0;
        m_h.DeliveryVAT = 0;
        for (const JsonValue& entry : dataArray(m_o, "shipping")) {
            step(QStringLiteral("DeliveryMethod title"));
            m_h.DeliveryMethod = lenientText(entry, "title");
            step(QStringLiteral("DeliveryNet subtotal"));
            if (!entry["subtotal"].isNull())
                m_h.DeliveryNet += strictNumber(entry, "subtotal");
            step(QStringLiteral("DeliveryVAT tax"));
            if (!entry["tax"].isNull())
                m_h.DeliveryVAT += strictNumber(entry, "tax");
        }
    }

    // True when at least one line was read.
    bool readLines()
    {
        bool present = false;
        // xx is both the next line number and the 1-based index into m_order.lines; it only
        // advances for kept items, so items skipped for a zero id leave no gap.
        int xx = 1;
        for (const JsonValue& item : dataArray(m_o, "items")) {
            step(QStringLiteral("Lines id"));
            if (isNumericZero(item["id"]) && !m_apiManaged)
                continue;
            present = true;
            step(QStringLiteral("LineNumber"));
            // newLineNumber is written before the limit check, so after that failure it holds the
            // number that was refused.
            m_totals.newLineNumber = xx;
            if (xx > kMaxOrderLines)
                throw ReadFailure{
                    QStringLiteral("Subscript out of range: an order holds at most %1 lines").arg(kMaxOrderLines)};
            OrderLine& line = m_order.lines[xx];
            // Options starts with one empty entry, so readOptions appends values from index 1.
            line.Options = QStringList{QString()};
            line.LineNumber = xx;
            readLine(item, line);
            step(QStringLiteral("Line totals"));
            addLineTotals(line, m_totals);
            readOptions(item, line);
            ++xx;
        }
        return present;
    }

    void readLine(const JsonValue& item, OrderLine& line)
    {
        step(QStringLiteral("ProductCode sku"));
        line.ProductCode = strictText(item, "sku");
        // Only a leading, case-sensitive match of the site prefix is removed, e.g. prefix "W-"
        // turns "W-100" into "100" but leaves "w-100".
        if (!m_prefix.isEmpty() && line.ProductCode.startsWith(m_prefix, Qt::CaseSensitive))
            line.ProductCode.remove(0, m_prefix.size());
        step(QStringLiteral("ProductDescription title"));
        line.ProductDescription = strictText(item, "title");
        step(QStringLiteral("QtyOrdered quantity"));
        const double quantity = strictNumber(item, "quantity");
        line.QtyOrdered = toWhole32(quantity, "quantity");

        step(QStringLiteral("coupon_discount"));
        double coupon = 0;
        const JsonValue& itemCoupon = item["coupon_discount"];
        // A present coupon must be a single value; a value that is not a number counts as 0, so
        // such a line takes the percentage branch.
        if (!itemCoupon.isNull()) {
            requireScalar(itemCoupon, "coupon_discount");
            coupon = numberOf(itemCoupon, "coupon_discount").value_or(0);
        }
        step(QStringLiteral("item_tax_rate"));
        strictNumber(item, "item_tax_rate"); // must be a number; its value is not kept

        // Percentage branch: each amount loses p percent and is rounded, e.g. item_price 20 with p
        // 25 gives UnitNet 15.
        if (coupon <= 0) {
            // The order's discount is spread over the lines by percentage.
            const double p = m_discountPercentage;
            step(QStringLiteral("UnitNet item_price"));
            const double price = strictNumber(item, "item_price");
            line.UnitNet = roundMoney(price - price * p / 100);
            step(QStringLiteral("LineNet subtotal"));
            const double net = strictNumber(item, "subtotal");
            line.LineNet = roundMoney(net - net * p / 100);
            step(QStringLiteral("UnitVAT item_tax"));
            const double unitTax = strictNumber(item, "item_tax");
            line.UnitVAT = roundMoney(unitTax - unitTax * p / 100);
            step(QStringLiteral("LineVAT tax"));
            const double tax = strictNumber(item, "tax");
            line.LineVAT = roundMoney(tax - tax * p / 100);
        } else {
            // The item's own amounts already carry its discount.
            m_discountSum += coupon;
            m_h.DiscountValue = roundMoney(m_discountSum);
            step(QStringLiteral("UnitNet subtotal"));
            const double net = strictNumber(item, "subtotal");
            line.UnitNet = roundMoney(divide(net, quantity));
            line.LineNet = roundMoney(net);
            step(QStringLiteral("UnitVAT tax"));
            const double tax = strictNumber(item, "tax");
            line.UnitVAT = roundMoney(divide(tax, quantity));
            line.LineVAT = roundMoney(tax);
        }

        step(QStringLiteral("LineRef notes"));
        line.LineRef = lenientText(item, "notes");
        step(QStringLiteral("CostCentreCode cost_center_code"));
        line.CostCentreCode = lenientText(item, "cost_center_code");
        step(QStringLiteral("CatalogId catalog_id"));
        line.CatalogId = lenientText(item, "catalog_id");
        step(QStringLiteral("SupplierId supplier_id"));
        line.SupplierId = lenientText(item, "supplier_id");

        step(QStringLiteral("VATCode taxable"));
        // A line is taxable only on an order that is not tax-free and when taxable reads "true" in
        // any letter case; otherwise it gets the zero code and rate.
        if (m_h.TaxFree != 1 && lenientText(item, "taxable").toUpper() == QLatin1String("TRUE")) {
            line.VATCode = m_s.txtVATCode_17;
            line.VATRate = m_s.txtDefaultTaxRate;
        } else {
            line.VATCode = m_s.txtVATCode_0;
            line.VATRate = 0;
        }
        line.supplierCode = QStringLiteral("0");

        step(QStringLiteral("PackSize pack_size"));
        // pack_size is strict text; packSizeFromText giving nothing ends the read as an overflow.
        const std::optional<int32_t> pack = packSizeFromText(strictText(item, "pack_size"));
        if (!pack)
            throw ReadFailure{QStringLiteral("Overflow: \"pack_size\" is out of range")};
        line.PackSize = *pack;
    }

    void readOptions(const JsonValue& item, OrderLine& line)
    {
        step(QStringLiteral("Options options"));
        const JsonValue& options = item["options"];
        // Every item needs an options array, even an empty one, so an absent member fails here;
        // only options with type_id "1" keep their value.
        if (!options.isArray())
            throw ReadFailure{QStringLiteral("Object required: \"options\" is not an array")};
        for (const JsonValue& option : options.items()) {
            if (!option.isObject())
                throw ReadFailure{QStringLiteral("Object required: an entry of \"options\" is not an object")};
            if (lenientText(option, "type_id") == QLatin1String("1"))
                line.Options.append(lenientText(option, "value"));
        }
    }

    void readAddresses()
    {
        step(QStringLiteral("InvoiceCustomer"));
        // The invoice customer is reset to the blank record; only the ordering and delivery
        // customers come from the order.
        m_order.InvoiceCustomer = gBlankCustomerRecord;
        step(QStringLiteral("ordCustomer billing_address"));
        m_order.ordCustomer = readAddress("billing_address");
        step(QStringLiteral("delCustomer shipping_address"));
        m_order.delCustomer = readAddress("shipping_address");
    }

    CustomerRecord readAddress(std::string_view key)
    {
        const JsonValue& address = requireObject(m_o, key);
        // The address reader's text argument: what the blank-lines setting
        // says, as "True" or "False"; it is not read back.
        QString unused = m_s.chkLeaveBlankLinesInAddress == QLatin1String("1") ? QStringLiteral("True")
                                                                               : QStringLiteral("False");
        QString failure;
        CustomerRecord r = GetJsonCustomerInfo(m_ctx, address, unused, false, false, m_useAddressLine3, &failure);
        // Any failure text from the address reader ends the read, prefixed with the quoted key,
        // e.g. "billing_address": reason.
        if (!failure.isEmpty())
            throw ReadFailure{nameOf(key) + QStringLiteral(": ") + failure};
        return r;
    }

    void readCustomer()
    {
        const JsonValue& customer = requireObject(m_o, "customer");
        CustomerRecord& ord = m_order.ordCustomer;
        CustomerRecord& del = m_order.delCustomer;
        step(QStringLiteral("WebCustomerId id"));
        // Customer values replace the billing address's only for id and account number; company is
        // taken only when the address gave none.
        if (!customer["id"].isNull())
            ord.WebCustomerId = lenientText(customer, "id");
        step(QStringLiteral("AccountCode account_number"));
        if (!customer["account_number"].isNull())
            ord.AccountCode = lenientText(customer, "account_number");
        step(QStringLiteral("CompanyName company"));
        if (ord.CompanyName.isEmpty() && !customer["company"].isNull())
            ord.CompanyName = lenientText(customer, "company");
        // When both addresses carry the same WebAddressId, the delivery customer shares the
        // ordering company name.
        if (del.WebAddressId == ord.WebAddressId)
            del.CompanyName = ord.CompanyName;

        if (m_s.cmbSystem == QLatin1String("Prima")) {
            step(QStringLiteral("DepartmentCode user_id"));
            PlatformOutcome lookedUp;
            // The department is looked up only for one back-office system setting and only when
            // user_id is not null; a null user_id leaves the code empty.
            m_h.DepartmentCode = customer["user_id"].isNull()
                                     ? QString()
                                     : getTiroXDapartmentCode(m_ctx, m_baseUrl, m_apiKey,
                                                              lenientText(customer, "user_id"), &lookedUp);
            // An order sent without the department the platform could not
            // give would be sent wrong: it waits for the next pass instead.
            if (lookedUp.targetFailed())
                throw ReadFailure{QStringLiteral("The user's department could not be looked up: ") + lookedUp.reason};
        }

        if (m_s.chkExtraProgressDeliveryContactInfo == QLatin1String("1")
            || m_s.chkForceUserName == QLatin1String("1")) {
            step(QStringLiteral("ordCustomer contact"));
            // Each contact field is filled from the customer only if still empty; then the
            // ordering contact's values are copied over the delivery contact's, replacing whatever
            // the shipping address gave.
            const auto fill = [&](QString& field, std::string_view key) {
                if (field.isEmpty() && !customer[key].isNull())
                    field = lenientText(customer, key);
            };
            fill(ord.Name, "name");
            fill(ord.Telephone, "phone");
            fill(ord.Email, "email");
            fill(ord.Mobile, "cell");
            del.Name = ord.Name;
            del.Email = ord.Email;
            del.Telephone = ord.Telephone;
            del.Mobile = ord.Mobile;
        }
    }

    Context& m_ctx;
    const Settings& m_s;
    const JsonValue& m_o;
    OrderTotals& m_totals;
    QString& m_error;
    const QString& m_prefix;
    OrderRecords& m_order;
    // m_h refers to order.header, so every header write lands directly in the caller's records.
    OrderHeader& m_h;
    const QString& m_baseUrl;
    const QString& m_apiKey;
    bool m_useAddressLine3;

    QString m_marker;
    bool m_apiManaged = false;
    double m_taxTotal = 0;
    double m_discountSum = 0;
    double m_discountPercentage = 0;
};

} // namespace

void PopulateTiroXOrderFromJson(Context& ctx, const JsonValue& thisOrder, OrderTotals& totals, bool& success,
                                QString& errorText, const QString& prefixToStrip, const QString& /*itStoreFlag*/,
                                OrderRecords& order, const QString& baseUrl, const QString& apiKey,
                                bool useAddressLine3)
{
    TiroXOrderRead read(ctx, thisOrder, totals, errorText, prefixToStrip, order, baseUrl, apiKey, useAddressLine3);
    try {
        read.run();
    } catch (const ReadFailure& failure) {
        // Builds "Error tracking (" + marker + ") " + line break + reason, e.g. with marker
        // "LineNumber"; this replaces any soft error text already set.
        errorText = QStringLiteral("Error tracking (") + read.marker() + QStringLiteral(") ") + kCrLf
                    + failure.description;
    }
    // Covers both a caught ReadFailure and a soft error left by run(); success is not set true on
    // a clean read.
    if (!errorText.isEmpty())
        success = false;
}

bool IsDaylightSavingTime(const Clock& clock)
{
    return clock.isDaylightSaving(clock.now());
}

} // namespace quorvel
