/*
 * Builds the back office's clic2XML order message and writes it into the site's order folder.
 * Clic2Xml bundles the settings, the site's values, the order records and the escaper; message()
 * writes the fixed header, account and PO number, the invoice and delivery parts, one Line block
 * per order line and an optional carriage line. WriteClic2XmlOrder first settles the department
 * code, then builds the text, logs the characters the escaper dropped and writes the file. Any
 * failure is logged with the step it happened in, shown unless silent, and returned as false.
 */
#include "orders/writers/Clic2XmlOrder.h"

#include "core/Clock.h"
#include "core/Context.h"
#include "core/Log.h"
#include "core/Numbers.h"
#include "core/OrderFile.h"
#include "core/Person.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "core/XmlValues.h"
#include "orders/WebOrderReader.h"
#include "orders/WebText.h"
#include "orders/writers/OrderXmlText.h"

namespace quorvel {

namespace {

// Settings are compared as text, so only exactly "1" turns an option on; "01", " 1" or an empty
// setting all count as off.
bool isOne(const QString& setting)
{
    return setting == QLatin1String("1");
}

// Builds the message; every value goes in through `x`.
struct Clic2Xml {
    const Settings& s;
    const Clic2XmlSite& site;
    const OrderRecords& order;
    // Every value in the message passes through this one escaper, so the caller can log every
    // character it dropped under the file's name once the message is built.
    XmlValues& x;

    // Gives "<name>escaped value</name>" with no line break: for example element("Qty", "5") is
    // "<Qty>5</Qty>". Callers add kCrLf themselves, which is why some elements run together on one
    // line.
    QString element(const char* name, const QString& value)
    {
        const QLatin1String tag(name);
        return QLatin1Char('<') + tag + QLatin1Char('>') + x.text(value) + QStringLiteral("</") + tag
               + QLatin1Char('>');
    }

    // The ordering customer's AccountCode is replaced by the invoice DeliveryBranchCode when that
    // option is on and the code has something besides blanks. If the result is still empty, the
    // site's surfer account is used, and failing that the new-customer prefix joined to the web
    // customer id. For example, with no account, no surfer account, prefix "W" and id "123", the
    // result is "W123".
    QString accountNumber()
    {
        QString account = order.ordCustomer.AccountCode;
        if (isOne(s.chkPrimaUseinvoiceAddressBackOfficeRef)
            && !withoutBlanks(order.InvoiceCustomer.DeliveryBranchCode).isEmpty())
            account = order.InvoiceCustomer.DeliveryBranchCode;
        if (!account.isEmpty())
            return account;
        return site.surferAccount.isEmpty() ? s.txtNewCustomerPrefix + order.ordCustomer.WebCustomerId
                                            : site.surferAccount;
    }

    // For order 500 with PORef "ABC": with both options off the value is "(INT-500) ABC". With the
    // web-number-or-PO option on and a blank PORef it is "(INT-500)". In every other case it is
    // PORef as it stands, which can be empty when only the exclude option is on.
    QString custPoNumber(const QString& orderId)
    {
        const QString& poRef = order.header.PORef;
        const bool webNumberOrPoRef = isOne(s.chkPrimaTirovanNumberOrCustomerPORef);
        const bool excludeWebNumber = parseNumber(s.chkExcludeWebNoFromBuyersOrderNumber).value_or(0) == 1;
        QString value;
        if (!webNumberOrPoRef && !excludeWebNumber)
            value = QStringLiteral("(INT-") + orderId + QStringLiteral(") ") + poRef;
        else if (webNumberOrPoRef && withoutBlanks(poRef).isEmpty())
            value = QStringLiteral("(INT-") + orderId + QLatin1Char(')');
        else
            value = poRef;
        return element("CustPONumber", value);
    }

    // Supplier code "1" takes the txtVOWCode setting and "2" the txtSpicersCode setting. Any other
    // code, an empty one included, writes the literal "Not Known".
    QString distributor(const QString& supplierCode)
    {
        if (supplierCode == QLatin1String("1"))
            return s.txtVOWCode;
        if (supplierCode == QLatin1String("2"))
            return s.txtSpicersCode;
        return QStringLiteral("Not Known");
    }

    // From the first address line to the e-mail address: the same run in
    // the invoice and the delivery part.
    QString address(const CustomerRecord& c)
    {
        // With the option off, the whole of Address2 goes into Address2 and Address3 is left
        // empty. With it on, Address2 is split at CR LF: its first line goes into Address2 and its
        // second into Address3. Any later lines are not written.
        QString t = element("Address", c.Address1);
        if (!isOne(s.chkDontMergeAddressLine3))
            t += element("Address2", c.Address2) + element("Address3", QString());
        else
            t += element("Address2", GetField(c.Address2, 1, kCrLf))
                 + element("Address3", GetField(c.Address2, 2, kCrLf));
        return t + element("Town", c.City) + element("County", c.County) + element("Postcode", c.Postcode)
               + element("Country", c.CountryCode) + element("Tel", c.Telephone) + element("Email", c.Email);
    }

    // With the option off, the delivery AddressTitle is written even when it is blank. With it on,
    // a blank title falls back to the invoice company name, and then to the literal "None".
    QString deliveryCompany()
    {
        const QString& title = order.delCustomer.AddressTitle;
        if (!isOne(s.chkPrimaDeliveryCompanyUseAddressTitleAcountCompanyOrNone) || !withoutBlanks(title).isEmpty())
            return element("CompanyName", title);
        if (!withoutBlanks(order.InvoiceCustomer.CompanyName).isEmpty())
            return element("CompanyName", order.InvoiceCustomer.CompanyName);
        return element("CompanyName", QStringLiteral("None"));
    }

    // Blank notes give the empty element "<Instructions/>". Otherwise the notes are folded onto
    // one line and the element is followed by a single blank.
    QString instructions()
    {
        const QString& notes = order.header.DespatchNotes;
        if (trimBlanks(notes).isEmpty())
            return QStringLiteral("<Instructions/>");
        return element("Instructions", notesOnOneLine(notes)) + QLatin1Char(' ');
    }

    // The decoded product code fills both SapCode and ManuPart. BuyPrice is always ".00"; only the
    // sale price comes from the line.
    QString lineBlock(int number, const OrderLine& line)
    {
        const QString code = DecodeWebText(line.ProductCode);
        return QStringLiteral("<Line>") + kCrLf + element("ID", QString::number(number)) + kCrLf
               + element("SapCode", code) + kCrLf + element("ManuPart", code) + kCrLf
               + element("PartDescription", DecodeWebText(line.ProductDescription)) + kCrLf
               + element("Qty", QString::number(line.QtyOrdered)) + kCrLf + QStringLiteral("<Status></Status>") + kCrLf
               + QStringLiteral("<BuyPrice>.00</BuyPrice>") + kCrLf + element("SalePrice", formatMoney(line.UnitNet))
               + kCrLf + element("Distributor", distributor(line.supplierCode)) + kCrLf
               + element("CostCentre", line.CostCentreCode) + kCrLf + QStringLiteral("</Line>") + kCrLf;
    }

    // The description falls back to "Carriage" when the site gives none. The price is the header's
    // DeliveryNet.
    QString carriageBlock(int number)
    {
        const QString description = site.carriageDescription.isEmpty() ? QStringLiteral("Carriage")
                                                                       : site.carriageDescription;
        return QStringLiteral("<Line>") + kCrLf + element("ID", QString::number(number)) + kCrLf
               + element("SapCode", site.carriageCode) + kCrLf + element("ManuPart", site.carriageCode) + kCrLf
               + element("PartDescription", description) + QStringLiteral("<Qty>1</Qty>") + kCrLf
               + QStringLiteral("<Status></Status>") + kCrLf + QStringLiteral("<BuyPrice>.00</BuyPrice>") + kCrLf
               + element("SalePrice", formatMoney(order.header.DeliveryNet)) + kCrLf
               + QStringLiteral("<Distributor>Not Known</Distributor></Line>") + kCrLf;
    }

    QString message(const QString& orderId, int32_t lineCount, const QString& departmentCode)
    {
        const OrderHeader& h = order.header;
        const CustomerRecord& inv = order.InvoiceCustomer;
        const CustomerRecord& del = order.delCustomer;

        QString t = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>") + kCrLf;
        t += QStringLiteral("<clic2XML>") + kCrLf + QStringLiteral("<messageheader>") + kCrLf
             + QStringLiteral("<Destination>UK</Destination>") + kCrLf + QStringLiteral("<MsgType>Order</MsgType>")
             + kCrLf + QStringLiteral("<source-country>CLIC2</source-country>") + kCrLf
             + QStringLiteral("</messageheader>");
        t += QStringLiteral("<OrderEnv>") + kCrLf;
        t += element("OrderID", orderId) + kCrLf;
        t += element("D1Ref", departmentCode) + kCrLf;
        t += QStringLiteral("<Status></Status>") + kCrLf;
        // OrderDate holds the date and the time, joined by a blank.
        t += element("OrderDate", xmlOrderDate(h.OrderDate) + QLatin1Char(' ') + xmlOrderTime(h.OrderTime)) + kCrLf;
        t += QStringLiteral("<OrderCurrency>GBP</OrderCurrency>") + kCrLf;
        t += element("Site", s.txtPrimaSite) + kCrLf;
        t += element("AccountNo", accountNumber());
        t += custPoNumber(orderId);
        if (isOne(s.chkPrimaShowPaidUnpaid))
            t += element("PaymentStatus", h.PaymentStatus == 1 ? QStringLiteral("Paid") : QStringLiteral("Unpaid"))
                 + kCrLf;
        t += element("DeliveryMethod", h.DeliveryMethod);
        if (isOne(s.chkPrimaIncludeDiscountValue))
            t += element("DiscountValue", formatMoney(h.DiscountValue));
        t += QStringLiteral("<InvoiceTo>") + kCrLf + element("Contact", inv.Name) + kCrLf
             + element("CompanyName", inv.CompanyName) + address(inv) + QStringLiteral("</InvoiceTo>");
        t += QStringLiteral("<DeliverTo>") + kCrLf + element("Contact", del.Name) + kCrLf + deliveryCompany()
             + address(del) + instructions() + QStringLiteral("</DeliverTo>");
        // Lines are read from index 1 to lineCount, so lines[0] is never written and `lines` must
        // hold at least lineCount + 1 entries.
        for (int i = 1; i <= lineCount; ++i)
            t += lineBlock(i, order.lines[i]);
        // The carriage line, when carriageLineDue allows it, is numbered after the last order
        // line: with 3 lines its ID is 4.
        if (carriageLineDue(s, site.carriageCode, h.DeliveryNet))
            t += carriageBlock(lineCount + 1);
        return t + QStringLiteral("</OrderEnv></clic2XML>");
    }
};

} // namespace

QString buildClic2XmlText(const Context& ctx, const QString& orderId, int32_t lineCount, const Clic2XmlSite& site,
                          const QString& departmentCode, const OrderRecords& order, XmlValues& xml)
{
    // Builds a temporary Clic2Xml over the context's settings; nothing is kept between calls.
    return Clic2Xml{ctx.settings, site, order, xml}.message(orderId, lineCount, departmentCode);
}

QString clic2XmlFileName(const QString& sitePrefix, const QString& orderId)
{
    const QString prefix = sitePrefix.isEmpty() ? QString() : sitePrefix + QLatin1Char('_');
    // For example, prefix "AB" and order "1001" give "ord_AB_1001.xml"; an empty prefix gives
    // "ord_1001.xml".
    return QStringLiteral("ord_") + prefix + orderId + QStringLiteral(".xml");
}

bool WriteClic2XmlOrder(Context& ctx, const QString& orderId, int32_t lineCount, const Clic2XmlSite& site,
                        const QString& orderFolder, bool silent, const OrderRecords& order,
                        TirovanConnection* webDatabase, QString* failureDetail)
{
    // Tells which stage failed in the logged error: "1" covers the department code lookup and "2"
    // the file write.
    QString step = QStringLiteral("1");
    Status status = Status::success();
    // The header's code stands on the REST route. With a database connection,
    // GetOrderDepartmentCode is given this variable to set, and a failed lookup stops the build.
    QString departmentCode = order.header.DepartmentCode;
    if (webDatabase)
        status = GetOrderDepartmentCode(*webDatabase, orderId, departmentCode);
    if (status) {
        // A fresh escaper for each message means its dropped characters belong to this file only.
        // They are logged before the write, so they are recorded even when the write fails.
        XmlValues xml(XmlCharset::Iso88591);
        const QString text = buildClic2XmlText(ctx, orderId, lineCount, site, departmentCode, order, xml);
        const QString name = clic2XmlFileName(site.sitePrefix, orderId);
        xml.logDropped(ctx, name);
        step = QStringLiteral("2");
        status = writeOrderFile(orderFolder, name, text);
    }
    if (status)
        return true;

    const QDateTime now = ctx.clock.now();
    // For example: "Error (2) <cause>", then a CR LF and "(dd/MM/yyyy - HH:mm:ss)" taken from the
    // context's clock.
    ctx.log.write(QStringLiteral("Error (") + step + QStringLiteral(") ") + status.errorText() + kCrLf
                  + QLatin1Char('(') + now.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ")
                  + now.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(')'));
    if (!silent)
        ctx.person.showMessage(QStringLiteral("Error creating xml file") + kCrLf + status.errorText());
    if (failureDetail)
        *failureDetail = status.errorText();
    return false;
}

} // namespace quorvel
