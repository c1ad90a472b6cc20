/*
 * Reads one order from the web database into the order records and totals. ReadWebOrder resets the
 * totals and the error text, then runs OrderRead: the header first (payment, shipping, tax,
 * discount), then the cart lines priced with the discount percentage the header derived. After the
 * lines come the tax reconciliation, the three addresses, the ordering user's name and contact,
 * and the order total. Every column goes through Row, which turns nulls, absent columns and
 * non-numbers into a ReadFailure; ReadWebOrder catches it and prefixes the last marker set. A
 * missing order or one without lines sets its own text instead. The address reader and the
 * department lookup also run alone and report through Status.
 */
#include "orders/WebOrderReader.h"

#include "core/Numbers.h"
#include "core/Settings.h"
#include "platform/JsonAddressReaders.h"
#include "webdb/TirovanConnection.h"

#include <QDateTime>

#include <algorithm>

namespace quorvel {

namespace {

// Both apostrophe forms can become a grave accent: for example "O&#39;Neil" becomes "O`Neil".
const QString kGrave = QStringLiteral("`");
const QString kEncodedApostrophe = QStringLiteral("&#39;");

// QStrings from the start: each order runs these, and a statement is found
// among the prepared ones by its text.
const QString kHeaderSql = QStringLiteral(
    "SELECT o.dealerNotes, o.deliveryCharge, o.taxAmount, o.discountDetails, o.obs, o.user1, "
    "s.shipmentDesc AS shipMentDetails,  p.paymentDesc AS paymentDetails, p.idCustomerType AS PaymentType, "
    "o.total, o.shipmentTracking, o.transactionResults, o.vatNumber, o.reportDate, o.rptTotal, o.rptDelivery, "
    "o.rptSubTotal, o.rptSubTotalDelivery, o.idCustomerUser, o.rptDiscount FROM orders o LEFT OUTER JOIN "
    "shipments s ON o.user3 = s.idShipment LEFT OUTER JOIN payments p ON o.user2 = p.idPayment WHERE "
    "o.idOrder = ?");

// The IT store's cart: lines are found through dbSessionCart by its idOrder, in another product
// table, without the GROUP BY of kLinesSql.
const QString kItStoreLinesSql = QStringLiteral(
    "SELECT cr.idCartRow, gvp.sku, cr.costCenterName, cr.idCostCenter,ccc.costCentreCode, cr.quantity , "
    "cr.unitPrice, cr.personalizationDesc, gvp.vatCode, gvp.PackSize1, gvp.idSupplier, gvp.description, "
    "cr.lineRef  FROM dbSessionCart sc, gravik_data_it.gv_p_products gvp, cartRows cr  LEFT OUTER JOIN "
    "customers_costcentres ccc ON ccc.idCostCentre = cr.idCostCenter  Where sc.idDbSessionCart = "
    "cr.idDbSessionCart AND cr.idProduct = gvp.idProduct  AND sc.idOrder=? ORDER BY cr.idcartrow");

const QString kLinesSql = QStringLiteral(
    "SELECT cr.idCartRow, gvp.sku, cr.costCenterName, cr.idCostCenter,ccc.costCentreCode, cr.quantity , "
    "cr.unitPrice, cr.personalizationDesc, gvp.vatCode, gvp.PackSize1, gvp.idSupplier, gvp.description, "
    "cr.lineRef  FROM orders, pelmor_gravik.gv_p_products gvp, cartRows cr  LEFT OUTER JOIN "
    "customers_costcentres ccc ON ccc.idCostCentre = cr.idCostCenter  Where orders.idDbSessionCart = "
    "cr.idDbSessionCart AND cr.idProduct = gvp.idProduct  AND orders.idOrder=? GROUP BY cr.idcartrow "
    "ORDER BY cr.idcartrow");

// The customer's own address: the customer columns are filled, while description and
// BackOfficeAccount are blank.
const QString kCustomerAddressSql = QStringLiteral(
    "SELECT o.idCustomer AS WebID, o.address, o.address1, o.city, o.state, o.countryCode, o.zip, c.name, "
    "c.lastname, c.customerCompany, c.phone, c.fax, c.email, c.mobileNumber, c.visionAccount,  c.idAddress,'' "
    "AS description,'' AS BackOfficeAccount FROM orders o, customers c WHERE o.idcustomer = c.idcustomer AND "
    "o.idOrder = ?");

// The contact columns are blank constants, so addressFromRow reads the same column set from all
// three address queries.
const QString kInvoiceAddressSql = QStringLiteral(
    "SELECT o.idAddressInvoice AS WebID, a.name, a.lastName,a.address, a.address1, a.city, a.state, "
    "a.countryCode, a.zip,'' AS customerCompany, '' AS phone, '' AS fax, '' AS email, '' AS mobileNumber, '' "
    "AS visionAccount, o.idAddressInvoice AS idAddress, a.description, a.BackOfficeAccount AS "
    "BackOfficeAccount FROM orders o, addresses a WHERE o.idAddressInvoice = a.idAddress AND o.idOrder = ?");

const QString kDeliveryAddressSql = QStringLiteral(
    "SELECT o.idAddressDelivery AS WebID, a.name, a.lastName,a.address, a.address1, a.city, a.state, "
    "a.countryCode, a.zip,'' AS customerCompany, '' AS phone, '' AS fax, '' AS email, '' AS mobileNumber, '' "
    "AS visionAccount, o.idAddressDelivery AS idAddress, a.description, a.BackOfficeAccount FROM orders o, "
    "addresses a WHERE o.idAddressDelivery = a.idAddress AND o.idOrder = ?");

const QString kOrderingUserSql = QStringLiteral(
    "SELECT name, lastname, email, userPhone FROM customers_users WHERE idUser = ?");

const QString kDepartmentSql = QStringLiteral(
    "SELECT customers_departments.departmentCode FROM orders, customers_settings, customers_departments "
    "WHERE orders.idCustomerUser = customers_settings.idUser AND customers_settings.department = "
    "customers_departments.idDepartment AND orders.idOrder = ?");

// A failure that ends the read, with the description of what went wrong.
struct ReadFailure {
    QString description;
};

QString invalidUseOfNull(const QString& column)
{
    return QStringLiteral("Invalid use of Null (column %1)").arg(column);
}

// Reading one row's columns the way the reader needs them.
class Row {
public:
    // Every accessor looks its column up by name, so a query without that column fails with the
    // column named.
    Row(const SqlRows& rows, int row) : m_rows(rows), m_row(row) {}

    bool isNull(const char* column) const { return value(column).isNull(); }
    // Text, empty when null.
    QString text(const char* column) const
    {
        const QVariant v = value(column);
        return v.isNull() ? QString() : textOf(v);
    }
    // Text of a column that must not be null.
    QString requiredText(const char* column) const
    {
        const QVariant v = value(column);
        if (v.isNull())
            throw ReadFailure{invalidUseOfNull(QLatin1String(column))};
        return textOf(v);
    }
    // A number, `whenNull` when null; a value that is not a number fails.
    double number(const char* column, std::optional<double> whenNull) const
    {
        const QVariant v = value(column);
        // A whenNull of nullopt makes the column required, so a null fails as Invalid use of Null.
        if (v.isNull()) {
            if (!whenNull)
                throw ReadFailure{invalidUseOfNull(QLatin1String(column))};
            return *whenNull;
        }
        const std::optional<double> n = numberOf(v);
        if (!n)
            throw ReadFailure{QStringLiteral("Type mismatch (column %1)").arg(QLatin1String(column))};
        return *n;
    }
    QDateTime dateTime(const char* column) const
    {
        const QVariant v = value(column);
        if (v.isNull())
            throw ReadFailure{invalidUseOfNull(QLatin1String(column))};
        QDateTime dt = v.toDateTime();
        // A date that comes back as text is read in the layout yyyy-MM-dd HH:mm:ss; anything else
        // fails as Type mismatch.
        if (!dt.isValid())
            dt = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            throw ReadFailure{QStringLiteral("Type mismatch (column %1)").arg(QLatin1String(column))};
        return dt;
    }

private:
    QVariant value(const char* column) const
    {
        const int index = m_rows.columnIndex(QLatin1String(column));
        if (index < 0)
            throw ReadFailure{QStringLiteral("Item cannot be found in the collection: %1").arg(QLatin1String(column))};
        return m_rows.value(m_row, index);
    }
    // The number of the value's text, read without making the text where
    // the value already is a number: a column of whole numbers is exact,
    // and a double reads as its 15-digit text would.
    static std::optional<double> numberOf(const QVariant& v)
    {
        // For example, an Int 7 gives 7.0 directly, a Double goes through numberAsShown, and a
        // decimal column returned as text such as "12.50" is parsed to 12.5.
        switch (v.typeId()) {
        case QMetaType::Double:
            return numberAsShown(v.toDouble());
        case QMetaType::Int:
            return double(v.toInt());
        case QMetaType::UInt:
            return double(v.toUInt());
        default:
            return parseNumber(textOf(v));
        }
    }
    static QString textOf(const QVariant& v)
    {
        if (v.typeId() == QMetaType::Double)
            return numberToText(v.toDouble());
        return v.toString();
    }

    const SqlRows& m_rows;
    int m_row;
};

// Quantities must fit in 32 bits; a value toInt32 cannot take fails as Overflow.
int32_t wholeNumber(double value)
{
    const std::optional<int32_t> n = toInt32(value);
    if (!n)
        throw ReadFailure{QStringLiteral("Overflow")};
    return *n;
}

SqlRows runQuery(TirovanConnection& connection, const QString& sql, const QVariantList& params)
{
    SqlRows rows;
    // Any failed query becomes a ReadFailure carrying the driver's text.
    if (Status s = connection.query(sql, params, rows); !s)
        throw ReadFailure{s.errorText()};
    return rows;
}

QString graveFromEncoded(QString text)
{
    return text.replace(kEncodedApostrophe, kGrave);
}

// Company names and address titles also lose plain apostrophes; other fields keep them.
QString graveFromBoth(QString text)
{
    text.replace(kEncodedApostrophe, kGrave);
    return text.replace(QLatin1Char('\''), kGrave);
}

CustomerRecord addressFromRow(const Settings& settings, const SqlRows& rows, bool leaveBlankLines)
{
    // An empty result still gives a record: the blank record with only CustomerStatus set.
    CustomerRecord r = gBlankCustomerRecord;
    if (!rows.isEmpty()) {
        const Row row(rows, 0);
        r.AccountCode = row.text("visionAccount");
        r.WebAddressId = row.text("idAddress");
        r.WebCustomerId = row.text("WebID");
        r.Address1 = graveFromEncoded(row.text("address"));
        r.Address2 = graveFromEncoded(row.text("address1"));

        QString address = row.text("address");
        const QString line2 = row.text("address1");
        r.City = graveFromEncoded(row.text("city"));
        r.County = graveFromEncoded(row.text("state"));
        for (const QString& part : {line2, r.City, r.County}) {
            if (!part.isEmpty() || leaveBlankLines)
                address += QStringLiteral("\r\n") + part;
        }
        r.Address = graveFromEncoded(address);

        r.Postcode = row.text("zip");
        if (settings.chkFormatPostcode == QLatin1String("1"))
            r.Postcode = formatPostcode(r.Postcode);

        r.CountryCode = row.text("countryCode");
        // Compared case-blind, so "uk" also becomes "GB".
        if (r.CountryCode.toUpper() == QLatin1String("UK"))
            r.CountryCode = QStringLiteral("GB");

        r.Name = row.text("name");
        r.FirstName = r.Name;
        // FirstName stays the name column alone; the last name joins Name only when its column is
        // not null.
        if (!row.isNull("lastName")) {
            r.LastName = row.text("lastName");
            r.Name += QLatin1Char(' ') + r.LastName;
        }
        r.Name = graveFromEncoded(r.Name);
        r.FirstName = graveFromEncoded(r.FirstName);
        r.LastName = graveFromEncoded(r.LastName);

        if (!row.isNull("customerCompany"))
            r.CompanyName = graveFromBoth(row.text("customerCompany"));
        r.Telephone = row.text("phone");
        r.Email = row.text("email");
        r.Fax = row.text("fax");
        r.Mobile = row.text("mobileNumber");
        r.AddressTitle = graveFromBoth(row.text("description"));
        r.DeliveryBranchCode = row.text("BackOfficeAccount");
        // Checked after any formatting; an empty postcode also passes all_of and becomes "NA".
        if (std::all_of(r.Postcode.cbegin(), r.Postcode.cend(), [](QChar c) { return c == QLatin1Char(' '); }))
            r.Postcode = QStringLiteral("NA");
    }
    // Set on every record, whether a row was found or not.
    r.CustomerStatus = QStringLiteral("Prospect");
    return r;
}

// The body of ReadWebOrder; a ReadFailure ends it with `marker` current.
class OrderRead {
public:
    OrderRead(TirovanConnection& connection, const Settings& settings, const QString& orderId, OrderTotals& totals,
              QString& errorText, OrderRecords& order)
        : m_connection(connection), m_settings(settings), m_orderId(orderId), m_totals(totals), m_errorText(errorText),
          m_order(order)
    {
    }

    // Names the last step reached; it starts at 1.1 so a failure of the header query itself
    // reports (1.1).
    QString marker = QStringLiteral("1.1");

    void run(const QString& prefixToStrip, const QString& itStoreFlag)
    {
        // readHeader returns false only when the order row is missing, after setting errorText.
        if (!readHeader())
            return;
        readLines(prefixToStrip, itStoreFlag);
        // An order without lines sets errorText without throwing, and the rest of the read is
        // skipped.
        if (!m_errorText.isEmpty())
            return;
        marker = QStringLiteral("1.3");
        // Runs after every line has been added to the totals, with the header's rounded tax
        // amount.
        reconcileTax(m_order.header.TotalTax, m_order.header, m_order.lines, m_totals);
        readAddresses();
        readOrderingUser();
        marker = QStringLiteral("1.4");
        OrderHeader& h = m_order.header;
        // The total is rebuilt from the lines and delivery, not taken from the order's total
        // column: for example net 54, line VAT 10.80, delivery 5 and delivery VAT 1 give 70.80.
        h.Total = m_totals.TotalLineNet + m_totals.TotalLineVAT + h.DeliveryNet + h.DeliveryVAT;
        m_totals.OrderTotal = h.Total;
    }

private:
    bool readHeader()
    {
        const SqlRows rows = runQuery(m_connection, kHeaderSql, {orderIdParameter(m_orderId)});
        if (rows.isEmpty()) {
            m_errorText = QStringLiteral("You have error opening the web order  - ") + m_orderId;
            return false;
        }
        const Row row(rows, 0);
        OrderHeader& h = m_order.header;
        marker = QStringLiteral("1.2");
        // A null fails the read; the id is kept for the ordering-user lookup.
        m_userId = row.requiredText("idCustomerUser");
        h.WebOrderReference = m_orderId;
        // The time is fixed; only the date comes from reportDate.
        h.OrderTime = QStringLiteral("00:00:00");
        marker = QStringLiteral("1.3");
        h.OrderDate = row.dateTime("reportDate");
        marker = QStringLiteral("1.4");
        h.DespatchNotes = toDocumentText(row.text("obs"));
        marker = QStringLiteral("1.5");
        h.PORef = toDocumentText(row.text("user1"));
        marker = QStringLiteral("1.6");
        h.PayMethod = row.text("paymentDetails");
        // A null PaymentType counts as 1; a value toInt32 cannot take, or one outside 0 to 255,
        // fails as Overflow.
        const double paymentType = row.number("PaymentType", 1.0);
        const std::optional<int32_t> status = toInt32(paymentType);
        if (!status || *status < 0 || *status > 255)
            throw ReadFailure{QStringLiteral("Overflow")};
        h.PaymentStatus = static_cast<uint8_t>(*status);
        marker = QStringLiteral("1.7");
        h.DeliveryMethod = row.text("shipmentDetails");
        h.DeliveryNet = row.number("deliveryCharge", 0.0);
        marker = QStringLiteral("1.8");
        const double taxTotal = roundMoney(row.number("taxAmount", 0.0));
        h.TotalTax = taxTotal;
        // TaxFree follows the rounded tax amount: 0 means no VAT on delivery or on any line.
        h.TaxFree = taxTotal == 0 ? 1 : 0;
        marker = QStringLiteral("1.9");
        if (h.TaxFree == 1) {
            h.VATRate = 0;
            h.DeliveryVAT = 0;
        } else {
            h.VATRate = m_settings.txtDefaultTaxRate;
            // For example, delivery 5 at a rate of 20 gives 1.00.
            h.DeliveryVAT = roundMoney(h.DeliveryNet * h.VATRate / 100);
        }
        marker = QStringLiteral("1.11");
        h.PayValue = roundMoney(row.number("total", 0.0));
        h.CreditCardAuthCode = row.text("transactionResults");
        marker = QStringLiteral("1.12");
        // rptDiscount and rptSubTotal are required, so a null in either fails the read.
        const double discount = row.number("rptDiscount", std::nullopt);
        h.DiscountValue = roundMoney(discount);
        // The subtotal before discount is rptSubTotal rounded plus the unrounded discount.
        const double subtotalBeforeDiscount = roundMoney(row.number("rptSubTotal", std::nullopt)) + discount;
        marker = QStringLiteral("1.16");
        if (discount == 0) {
            m_discountPercentage = 0;
        } else if (discount == h.DeliveryNet) {
            // A discount of exactly the delivery charge is free delivery.
            h.DeliveryNet = 0;
            m_discountPercentage = 0;
        } else {
            if (subtotalBeforeDiscount == 0)
                throw ReadFailure{QStringLiteral("Division by zero")};
            // For example, a discount of 10 and an rptSubTotal of 90 give 10 / 100 * 100 = 10
            // percent, taken off every unit price in readLines.
            m_discountPercentage = discount / subtotalBeforeDiscount * 100;
        }
        return true;
    }

    void readLines(const QString& prefixToStrip, const QString& itStoreFlag)
    {
        marker = QStringLiteral("1.17");
        const bool itStore = itStoreFlag == QLatin1String("1");
        const SqlRows rows = runQuery(m_connection, itStore ? kItStoreLinesSql : kLinesSql,
                                      {orderIdParameter(m_orderId)});
        const double taxRate = m_settings.txtDefaultTaxRate;
        for (int i = 0; i < rows.size(); ++i) {
            const Row row(rows, i);
            const int p = i + 1;
            marker = QStringLiteral("1.19");
            // Set before the limit check, so a refused line leaves newLineNumber at that line.
            m_totals.newLineNumber = p;
            if (p > kMaxOrderLines)
                throw ReadFailure{
                    QStringLiteral("Subscript out of range (an order holds at most %1 lines)").arg(kMaxOrderLines)};
            // Lines are stored from index 1, so row i goes to position i + 1.
            OrderLine& line = m_order.lines[p];
            line.LineNumber = p;
            marker = QStringLiteral("1.2");
            line.ProductCode = row.requiredText("sku");
            // Case-sensitive, and only at the start: with prefix "W-", "W-123" becomes "123" while
            // "w-123" is kept.
            if (!prefixToStrip.isEmpty() && line.ProductCode.startsWith(prefixToStrip, Qt::CaseSensitive))
                line.ProductCode = line.ProductCode.mid(prefixToStrip.size());
            marker = QStringLiteral("1.21");
            const QString description = row.text("description");
            // A description of blanks only becomes empty; any other text keeps its blanks.
            line.ProductDescription = trimBlanks(description).isEmpty() ? QString() : description;
            line.ProductDescription.replace(kEncodedApostrophe, kGrave);
            marker = QStringLiteral("1.22");
            line.QtyOrdered = wholeNumber(row.number("quantity", std::nullopt));
            marker = QStringLiteral("1.23");
            const double unitPrice = row.number("unitPrice", std::nullopt);
            // For example, a unit price of 20 at 10 percent gives 18, and a quantity of 3 gives a
            // line net of 54.
            line.UnitNet = unitPrice - unitPrice * m_discountPercentage / 100;
            line.LineNet = line.QtyOrdered * line.UnitNet;
            marker = QStringLiteral("1.24");
            line.LineRef = row.text("lineRef");
            // An idCostCenter of -1 gives an empty code even when the join found one.
            line.CostCentreCode = (row.isNull("costCentreCode") || row.text("idCostCenter") == QLatin1String("-1"))
                                      ? QString()
                                      : row.text("costCentreCode");
            marker = QStringLiteral("1.25");
            // A line is taxed only on a taxed order with a vatCode of "1" or an empty one; a null
            // vatCode is never taxed. For example, a LineNet of 54 at 20 gives a LineVAT of 10.80.
            const bool taxable = m_order.header.TaxFree != 1 && !row.isNull("vatCode")
                                 && (row.text("vatCode") == QLatin1String("1") || row.text("vatCode").isEmpty());
            if (taxable) {
                line.LineVAT = roundMoney(taxRate * line.LineNet / 100);
                line.VATCode = m_settings.txtVATCode_17;
                line.VATRate = taxRate;
            } else {
                line.LineVAT = 0;
                line.VATCode = m_settings.txtVATCode_0;
                line.VATRate = 0;
            }
            marker = QStringLiteral("1.26");
            // A null supplier becomes "0".
            line.supplierCode = row.isNull("idSupplier") ? QStringLiteral("0") : row.text("idSupplier");
            marker = QStringLiteral("1.27");
            // PackSize1 is required text; if packSizeFromText cannot read it, the read ends as
            // Overflow.
            const std::optional<int32_t> pack = packSizeFromText(row.requiredText("PackSize1"));
            if (!pack)
                throw ReadFailure{QStringLiteral("Overflow")};
            line.PackSize = *pack;
            marker = QStringLiteral("1.29");
            // Adds the line into the running totals that reconcileTax and the order total use.
            addLineTotals(line, m_totals);
        }
        if (rows.isEmpty())
            m_errorText = QStringLiteral("No order lines present for web order: ") + m_orderId;
    }

    void readAddress(const QString& sql, CustomerRecord& slot)
    {
        CustomerRecord record;
        const bool leaveBlank = m_settings.chkLeaveBlankLinesInAddress == QLatin1String("1");
        // The slot is written only when the record was read in full; a failure throws and leaves
        // the slot's earlier contents.
        if (Status s = ReadOrderAddressRecord(m_connection, m_settings, sql, {orderIdParameter(m_orderId)}, leaveBlank,
                                              record);
            !s)
            throw ReadFailure{s.errorText()};
        slot = record;
    }

    void readAddresses()
    {
        marker = QStringLiteral("1.37");
        readAddress(kCustomerAddressSql, m_order.ordCustomer);
        marker = QStringLiteral("1.38");
        readAddress(kInvoiceAddressSql, m_order.InvoiceCustomer);
        marker = QStringLiteral("1.39");
        readAddress(kDeliveryAddressSql, m_order.delCustomer);
    }

    void readOrderingUser()
    {
        marker = QStringLiteral("1.45");
        const bool wanted = m_settings.chkExtraProgressDeliveryContactInfo == QLatin1String("1")
                            || m_settings.chkForceUserName == QLatin1String("1");
        // Runs only when either setting is "1" and the header gave a user id; no matching row
        // leaves the addresses as read.
        if (!wanted || m_userId.isEmpty())
            return;
        // The user id is passed like an order id, as a whole number when it is one.
        const SqlRows rows = runQuery(m_connection, kOrderingUserSql, {orderIdParameter(m_userId)});
        if (rows.isEmpty())
            return;
        marker = QStringLiteral("1.456");
        const Row row(rows, 0);
        const QString phone = row.text("userPhone");
        CustomerRecord* addressSlots[] = {&m_order.ordCustomer, &m_order.delCustomer, &m_order.InvoiceCustomer};
        // The user's phone replaces the telephone of all three addresses only when it is not
        // empty; the name and email below always replace theirs.
        if (!phone.isEmpty()) {
            for (CustomerRecord* slot : addressSlots)
                slot->Telephone = phone;
        }
        const QString name = graveFromEncoded(row.text("name") + QLatin1Char(' ') + row.text("lastName"));
        // The email gets a plain apostrophe back, unlike the name, which gets a grave.
        const QString email = row.text("email").replace(kEncodedApostrophe, QStringLiteral("'"));
        for (CustomerRecord* slot : addressSlots) {
            slot->Name = name;
            slot->Email = email;
        }
    }

    TirovanConnection& m_connection;
    const Settings& m_settings;
    const QString& m_orderId;
    OrderTotals& m_totals;
    QString& m_errorText;
    OrderRecords& m_order;
    QString m_userId;
    double m_discountPercentage = 0;
};

} // namespace

void ReadWebOrder(TirovanConnection& connection, const Settings& settings, const QString& orderId, OrderTotals& totals,
                  bool& success, QString& errorText, const QString& prefixToStrip, const QString& itStoreFlag,
                  OrderRecords& order)
{
    // The totals are reset but the records are not, so what is read is written over what the
    // caller put in.
    errorText.clear();
    totals = OrderTotals{};
    OrderRead read(connection, settings, orderId, totals, errorText, order);
    try {
        read.run(prefixToStrip, itStoreFlag);
    } catch (const ReadFailure& failure) {
        // For example, a null sku gives "Error tracking (1.2) \r\nInvalid use of Null (column
        // sku)".
        errorText = QStringLiteral("Error tracking (") + read.marker + QStringLiteral(") \r\n") + failure.description;
    }
    // success is only ever set false; the caller's value stands when the read went through.
    if (!errorText.isEmpty())
        success = false;
}

Status ReadOrderAddressRecord(TirovanConnection& connection, const Settings& settings, const QString& sql,
                              const QVariantList& params, bool leaveBlankLines, CustomerRecord& record)
{
    SqlRows rows;
    // A query failure is returned as it came; a failure inside addressFromRow becomes a failed
    // Status with its description.
    if (Status s = connection.query(sql, params, rows); !s)
        return s;
    try {
        record = addressFromRow(settings, rows, leaveBlankLines);
    } catch (const ReadFailure& failure) {
        return Status::failure(failure.description);
    }
    return Status::success();
}

Status GetOrderDepartmentCode(TirovanConnection& connection, const QString& orderId, QString& code)
{
    code.clear();
    SqlRows rows;
    if (Status s = connection.query(kDepartmentSql, {orderIdParameter(orderId)}, rows); !s)
        return s;
    // No row, or a null code, leaves code empty and still succeeds.
    if (!rows.isEmpty() && !rows.isNull(0, QStringLiteral("departmentCode")))
        code = rows.value(0, QStringLiteral("departmentCode")).toString();
    return Status::success();
}

} // namespace quorvel
