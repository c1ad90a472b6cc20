/*
 * Builds a cXML OrderRequest for an order and writes it as "<order id>.XML" into the order folder,
 * leaving any file of that name in place. Cxml holds the order header and the escaper; its helpers
 * produce the attributes, CDATA and text elements, Money amounts in the header's currency, and
 * whole parties. buildCxmlOrderText puts together the request header with BillTo, ShipTo,
 * shipping, tax, buyer, total and extrinsics, then one ItemOut per line. A line that cannot be
 * converted stops the build, and no text is returned. WriteCxmlOrderFile logs the dropped
 * characters, writes the new file and passes any error text to the caller.
 */
#include "orders/writers/CxmlOrderRequest.h"

#include "core/Context.h"
#include "core/Numbers.h"
#include "core/OrderFile.h"
#include "core/TextHelpers.h"
#include "core/XmlValues.h"
#include "orders/WebText.h"
#include "orders/writers/OrderXmlText.h"

#include <limits>

namespace quorvel {

namespace {

// The catalogue whose lines go as ordered, not as single items.
const QLatin1String kAsOrderedCatalogue("1596");

// Builds the document; every value goes in through `x`: most into CDATA
// sections, the rest as attribute values or element text.
struct Cxml {
    // Supplies the currency for every Money element as well as the delivery, VAT, total, notes and
    // payment values.
    const OrderHeader& h;
    XmlValues& x;

    // "value"
    QString quoted(const QString& value) { return QLatin1Char('"') + x.attribute(value) + QLatin1Char('"'); }

    // A blank and name="value".
    QString attribute(const char* name, const QString& value)
    {
        return QLatin1Char(' ') + QLatin1String(name) + QLatin1Char('=') + quoted(value);
    }

    // <name><![CDATA[value]]></name> and a line break.
    QString cdataLine(const char* name, const QString& value)
    {
        const QLatin1String tag(name);
        // The value goes through the escaper's CDATA form, not its text form, unlike textLine.
        return QLatin1Char('<') + tag + QStringLiteral("><![CDATA[") + x.cdata(value) + QStringLiteral("]]></") + tag
               + QLatin1Char('>') + kCrLf;
    }

    // <name>value</name> and a line break.
    QString textLine(const char* name, const QString& value)
    {
        const QLatin1String tag(name);
        return QLatin1Char('<') + tag + QLatin1Char('>') + x.text(value) + QStringLiteral("</") + tag + QLatin1Char('>')
               + kCrLf;
    }

    QString money(const QString& amount)
    {
        // For amount text A and currency code C the result is <Money currency="C">A</Money> and a
        // CR LF, so every amount in the document carries the header's one currency.
        return QStringLiteral("<Money") + attribute("currency", h.CurrencyCode) + QLatin1Char('>') + x.text(amount)
               + QStringLiteral("</Money>") + kCrLf;
    }

    QString phones(const CustomerRecord& c)
    {
        // The office number is written as CDATA and the fax number as escaped text.
        return QStringLiteral("<Phone name=\"Office\">") + kCrLf + QStringLiteral("<TelephoneNumber>") + kCrLf
               + cdataLine("Number", c.Telephone) + QStringLiteral("</TelephoneNumber>") + kCrLf
               + QStringLiteral("</Phone>") + kCrLf + QStringLiteral("<Phone name=\"Fax\">") + kCrLf
               + QStringLiteral("<TelephoneNumber>") + kCrLf + textLine("Number", c.Fax)
               + QStringLiteral("</TelephoneNumber>") + kCrLf + QStringLiteral("</Phone>") + kCrLf;
    }

    // The Address element of a party, with its two Street lines.
    QString address(const CustomerRecord& c, const QString& addressId, const QString& name, const QString& street1,
                    const QString& street2)
    {
        // The country code appears twice, as the Address attribute and as the Country attribute,
        // while the country name is the Country element's text.
        return QStringLiteral("<Address") + attribute("isoCountryCode", c.CountryCode)
               + attribute("addressID", addressId) + QLatin1Char('>') + kCrLf
               + QStringLiteral("<Name xml:lang=\"en\"><![CDATA[") + x.cdata(name) + QStringLiteral("]]></Name>")
               + kCrLf + QStringLiteral("<PostalAddress>") + kCrLf + cdataLine("Street", street1)
               + cdataLine("Street", street2) + cdataLine("City", c.City) + cdataLine("State", c.County)
               + cdataLine("PostalCode", c.Postcode) + QStringLiteral("<Country")
               + attribute("isoCountryCode", c.CountryCode) + QStringLiteral("><![CDATA[") + x.cdata(c.CountryName)
               + QStringLiteral("]]></Country>") + kCrLf + QStringLiteral("</PostalAddress>") + kCrLf + phones(c)
               + QStringLiteral("</Address>") + kCrLf;
    }

    QString billTo(const QString& surferAccount, const CustomerRecord& c)
    {
        // The addressID is the invoice DeliveryBranchCode when it is not empty. Otherwise, with no
        // web customer id, it is the surfer account or "CASH1001". With an id it is "C" and the
        // id: id "42" gives "C42".
        QString addressId;
        if (!c.DeliveryBranchCode.isEmpty())
            addressId = c.DeliveryBranchCode;
        else if (c.WebCustomerId.isEmpty())
            addressId = surferAccount.isEmpty() ? QStringLiteral("CASH1001") : surferAccount;
        else
            addressId = QLatin1Char('C') + c.WebCustomerId;
        return QStringLiteral("<BillTo>") + kCrLf + address(c, addressId, c.CompanyName, c.Address1, c.Address2)
               + QStringLiteral("</BillTo>") + kCrLf;
    }

    // The delivery's name is its first address line; its two street lines
    // are the first two lines of Address2.
    QString shipTo(const CustomerRecord& c)
    {
        // The delivery's DeliveryBranchCode is the addressID even when it is empty. Lines of
        // Address2 after the second are not written.
        return QStringLiteral("<ShipTo>") + kCrLf
               + address(c, c.DeliveryBranchCode, c.Address1, GetField(c.Address2, 1, kCrLf),
                         GetField(c.Address2, 2, kCrLf))
               + QStringLiteral("</ShipTo>") + kCrLf;
    }

    // Shipping VAT is given at the header's VAT rate. The blanks around "=" in percentageRate are
    // still well-formed XML. The buyer contact is the ordering customer, DespatchNotes go out as
    // the CustomerRef2 extrinsic, and PaymentStatus 1 writes "Paid" while any other value writes
    // "Unpaid".
    QString shippingToPayment(const CustomerRecord& buyer)
    {
        return QStringLiteral("<Shipping>") + kCrLf + money(numberToText(h.DeliveryNet))
               + cdataLine("Description", h.DeliveryMethod) + QStringLiteral("</Shipping>") + kCrLf
               + QStringLiteral("<Tax>") + kCrLf + QStringLiteral("<TaxDetail purpose=\"Shipping\" percentageRate = ")
               + quoted(numberToText(h.VATRate)) + QLatin1Char('>') + kCrLf + QStringLiteral("<TaxAmount>") + kCrLf
               + money(numberToText(h.DeliveryVAT)) + QStringLiteral("</TaxAmount>") + kCrLf
               + QStringLiteral("</TaxDetail>") + kCrLf + QStringLiteral("</Tax>") + kCrLf
               + QStringLiteral("<Contact role=\"buyer\">") + kCrLf + cdataLine("Name", buyer.Name)
               + cdataLine("Email", buyer.Email) + QStringLiteral("</Contact>") + kCrLf + QStringLiteral("<Total>")
               + kCrLf + money(numberToText(h.Total)) + QStringLiteral("</Total>") + kCrLf
               + QStringLiteral("<Extrinsic name=\"CustomerRef2\"><![CDATA[") + x.cdata(h.DespatchNotes)
               + QStringLiteral("]]></Extrinsic>") + kCrLf + QStringLiteral("<Extrinsic name=\"PaymentStatus\">")
               + (h.PaymentStatus == 1 ? QStringLiteral("Paid") : QStringLiteral("Unpaid"))
               + QStringLiteral("</Extrinsic>") + kCrLf;
    }

    // Leaves ItemOut and ItemDetail open after the Description, so the caller can add extrinsics
    // before itemEnd closes both.
    QString itemOut(const QString& quantity, int number, const QString& code, const QString& description)
    {
        return QStringLiteral("<ItemOut") + attribute("quantity", quantity)
               + attribute("lineNumber", QString::number(number)) + QLatin1Char('>') + kCrLf
               + QStringLiteral("<ItemID>") + kCrLf + textLine("SupplierPartID", code) + QStringLiteral("</ItemID>")
               + kCrLf + QStringLiteral("<ItemDetail>") + kCrLf + cdataLine("Description", description);
    }

    QString itemEnd(const QString& unitPrice)
    {
        return QStringLiteral("<UnitPrice>") + kCrLf + money(unitPrice) + QStringLiteral("</UnitPrice>") + kCrLf
               + QStringLiteral("</ItemDetail>") + kCrLf + QStringLiteral("</ItemOut>") + kCrLf;
    }

    // Outside the as-ordered catalogue, packs become single items. With PackSize 10, QtyOrdered 3
    // and UnitNet 5, the quantity is 30 and the unit price is 1000 / 10 * 5 = 500. A pack size of
    // 0 fails instead of dividing by zero, and the product is computed in 64 bits so that a result
    // outside the int32 range is refused.
    Status item(int number, const OrderLine& line, QString& out)
    {
        qint64 quantity = line.QtyOrdered;
        double unitPrice = line.UnitNet;
        if (line.CatalogId != kAsOrderedCatalogue) {
            if (line.PackSize == 0)
                return Status::failure(QStringLiteral("Line %1 has a pack size of 0").arg(number));
            quantity = static_cast<qint64>(line.PackSize) * line.QtyOrdered;
            if (quantity > std::numeric_limits<int32_t>::max() || quantity < std::numeric_limits<int32_t>::min())
                return Status::failure(
                    QStringLiteral("Line %1: the quantity of single items is too large").arg(number));
            unitPrice = 1000.0 / line.PackSize * line.UnitNet;
        }
        out += itemOut(QString::number(quantity), number, DecodeWebText(line.ProductCode),
                       DecodeWebText(line.ProductDescription));
        // Options from index 1 onward each become an AssetURL extrinsic; Options[0] is never
        // written.
        for (qsizetype k = 1; k < line.Options.size(); ++k)
            out += QStringLiteral("<Extrinsic name=\"AssetURL\">") + x.text(line.Options[k])
                   + QStringLiteral("</Extrinsic>") + kCrLf;
        out += itemEnd(numberToText(unitPrice));
        // The line's reference goes as a note: an item of its own with no
        // quantity and no price, under the same line number.
        if (!line.LineRef.isEmpty())
            out += itemOut(QStringLiteral("0"), number, line.ProductCode, line.LineRef) + itemEnd(QStringLiteral("0"));
        return Status::success();
    }
};

} // namespace

Status buildCxmlOrderText(const QString& orderId, int32_t lineCount, const QString& surferAccount,
                          const OrderRecords& order, XmlValues& xml, QString& text)
{
    const OrderHeader& h = order.header;
    Cxml c{h, xml};
    // The orderID is the order id alone, or the order id, "-" and the PO reference: "1001" with
    // PORef "PO7" gives "1001-PO7".
    const QString reference = h.PORef.isEmpty() ? orderId : orderId + QLatin1Char('-') + h.PORef;
    QString t = QStringLiteral("<cXML xmlns:op=\"urn:schemas-basda-org:2000:purchaseOrder:xdr:3.01\" "
                               "xmlns:extObj=\"urn:ext-methods\">")
                + kCrLf;
    t += QStringLiteral("<Request>") + kCrLf + QStringLiteral("<OrderRequest>") + kCrLf;
    // The orderDate joins the date and time with "T".
    t += QStringLiteral("<OrderRequestHeader") + c.attribute("orderID", reference)
         + c.attribute("orderDate", xmlOrderDate(h.OrderDate) + QLatin1Char('T') + xmlOrderTime(h.OrderTime))
         + QLatin1Char('>') + kCrLf;
    t += c.billTo(surferAccount, order.InvoiceCustomer);
    t += c.shipTo(order.delCustomer);
    t += c.shippingToPayment(order.ordCustomer);
    t += QStringLiteral("</OrderRequestHeader>") + kCrLf;
    // Line records are read from index 1 to lineCount. The first line that fails returns its
    // status, and `text` is left untouched.
    for (int i = 1; i <= lineCount; ++i) {
        if (Status s = c.item(i, order.lines[i], t); !s)
            return s;
    }
    t += QStringLiteral("</OrderRequest>") + kCrLf + QStringLiteral("</Request>") + kCrLf + QStringLiteral("</cXML>");
    // `text` is set only once every line has been built, so a failed build never hands back a
    // partial document.
    text = t;
    return Status::success();
}

bool WriteCxmlOrderFile(Context& ctx, const QString& orderId, int32_t lineCount, const QString& surferAccount,
                        const QString& orderFolder, const OrderRecords& order, QString* failureDetail)
{
    const QString name = orderId + QStringLiteral(".XML");
    // The document is written with no XML declaration; the text starts directly at <cXML>.
    XmlValues xml(XmlCharset::NoDeclaration);
    QString text;
    Status s = buildCxmlOrderText(orderId, lineCount, surferAccount, order, xml, text);
    // Runs even when the build failed, so characters dropped from the lines before the failing one
    // are still logged.
    xml.logDropped(ctx, name);
    // Sites share an order folder by default and order numbers repeat
    // across sites: a file Tharstern has not yet taken is not overwritten.
    if (s)
        s = writeNewOrderFile(orderFolder, name, text,
                              QStringLiteral(
                                  "Tharstern has not yet taken %1 from %2; the order waits for the next pass")
                                  .arg(name, normalizeSeparators(orderFolder)));
    // Only the error text reaches the caller. This function itself neither logs the failure nor
    // shows it.
    if (!s && failureDetail)
        *failureDetail = s.errorText();
    return s.ok();
}

} // namespace quorvel
