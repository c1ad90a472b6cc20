/*
 * Turns an order's records into an order XML document and delivers it. HorizonXml holds the
 * settings, the order, the escaping XmlValues and the phone tag, and builds the document section
 * by section; document() joins the sections in a fixed order: references, date, totals, buyer and
 * invoice, delivery, lines, carriage, then settlement. WriteHorizonOrderXml picks the FTP target
 * and settles the account on the caller's record. It then builds the text, writes it under a
 * temporary .upl name and renames it to .xml. When a server is known, it uploads the file and
 * deletes the local copy. The switch-list helpers are separate from this path.
 */
#include "orders/writers/HorizonOrderXml.h"

#include "core/Clock.h"
#include "core/Context.h"
#include "core/Log.h"
#include "core/Numbers.h"
#include "core/OrderFile.h"
#include "core/Person.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "core/XmlValues.h"
#include "orders/WebText.h"
#include "orders/writers/OrderUpload.h"
#include "orders/writers/OrderXmlText.h"
#include "platform/FtpUpload.h"

#include <QFile>
#include <filesystem>
#include <system_error>

namespace quorvel {

namespace {

// Separates the fields inside one switch-list entry; the entries themselves are split on "|".
const QString kFieldSeparator = QString(QChar(0x00AC)); // "¬"
const QString kOrderNamespace = QStringLiteral("urn:schemas-bossfed-co-uk:OP-Order-v1");

// Settings are held as text, and only exactly "1" counts as on, so " 1", "01" or "true" are all
// off.
bool isOne(const QString& setting)
{
    return setting == QLatin1String("1");
}

// Builds the document; every value goes in through `x`.
struct HorizonXml {
    // These are references only, so the builder must not outlive the settings, order and XmlValues
    // passed to it in buildHorizonOrderText.
    const Settings& s;
    const OrderRecords& order;
    XmlValues& x;
    // The element name for a contact's telephone, "Switchboard" or "DDI", chosen once per document
    // from a setting.
    QString phoneTag;

    // Only the value is escaped; the tag goes in as given, so callers pass fixed tag names. No
    // line break is added, so several elements can share a line.
    QString element(const QString& tag, const QString& value)
    {
        return QLatin1Char('<') + tag + QLatin1Char('>') + x.text(value) + QStringLiteral("</") + tag
               + QLatin1Char('>');
    }
    QString element(const char* tag, const QString& value) { return element(QString::fromLatin1(tag), value); }

    // An element on a line of its own.
    QString line(const char* tag, const QString& value) { return element(tag, value) + kCrLf; }

    // Builds one of two layouts. Normally BuyersOrderNumber is "<reference>/<PO ref>", e.g.
    // "W1_123/PO9", or just "PO9" when the exclude setting parses to 1, and PORef repeats the PO
    // reference. With additional references on, BuyersOrderNumber carries the PO reference, or the
    // reference when there is none, and the reference moves to its own namespaced block after
    // OrderReferences.
    QString orderReferences(const QString& reference)
    {
        const QString& poRef = order.header.PORef;
        QString t = QStringLiteral("<OrderReferences>") + kCrLf;
        if (!isOne(s.chkUseAdditionalOrderReferences)) {
            // Unlike isOne, this reads the setting as a number; a value parseNumber cannot read
            // counts as 0 through value_or.
            const bool excludeWebNumber = parseNumber(s.chkExcludeWebNoFromBuyersOrderNumber).value_or(0) == 1;
            t += line("BuyersOrderNumber", excludeWebNumber ? poRef : reference + QLatin1Char('/') + poRef);
            t += line("PORef", poRef);
            return t + QStringLiteral("</OrderReferences>") + kCrLf;
        }
        t += QStringLiteral("<BuyersOrderNumber  Preserve=\"true\">") + x.text(poRef.isEmpty() ? reference : poRef)
             + QStringLiteral("</BuyersOrderNumber>") + kCrLf;
        t += QStringLiteral("</OrderReferences>") + kCrLf;
        t += QStringLiteral("<AdditionalOrderReferences xmlns=\"") + kOrderNamespace + QStringLiteral("\">") + kCrLf;
        t += line("OrderReference", reference);
        return t + QStringLiteral("</AdditionalOrderReferences>") + kCrLf;
    }

    // Used by both orderTotal and document, so GrossValue and the Settlement block appear together
    // or not at all. Both need the setting on and a non-empty authorisation code.
    bool cardAuthorisationShown() const
    {
        return isOne(s.chkHorizonIncludeCardAuthorisationInfo) && !order.header.CreditCardAuthCode.isEmpty();
    }

    // Goods and tax include delivery. For example, with lines at 100 net and 20 VAT and delivery
    // at 5 net and 1 VAT, GoodsValue is formatMoney(105), and GoodsTax and TaxTotal are both
    // formatMoney(21). AmountPaid and DeliveryNet go through numberToText, not formatMoney.
    QString orderTotal(double totalLineNet, double totalLineVat)
    {
        const OrderHeader& h = order.header;
        QString t;
        // OnAccount is "1" only for PaymentStatus 2 and "0" for any other status, and it is
        // written only with the extra-XML setting.
        if (isOne(s.chkHorizonExtraXML))
            t += line("OnAccount", h.PaymentStatus == 2 ? QStringLiteral("1") : QStringLiteral("0"));
        t += QStringLiteral("<OrderTotal>") + kCrLf;
        if (cardAuthorisationShown())
            t += line("GrossValue", formatMoney(h.PayValue));
        const QString tax = formatMoney(totalLineVat + h.DeliveryVAT);
        t += line("GoodsValue", formatMoney(totalLineNet + h.DeliveryNet)) + line("GoodsTax", tax)
             + line("TaxTotal", tax) + line("AmountPaid", numberToText(h.PayValue));
        if (isOne(s.chkHorizonExtraXML))
            t += line("DeliveryNet", numberToText(h.DeliveryNet));
        return t + QStringLiteral("</OrderTotal>") + kCrLf;
    }

    // Each address line, the city and the county are cut to 40 characters; the postcode and
    // country code are not. The Country element's Code attribute is the fixed text "Country Code",
    // and the code itself is the element's text.
    QString addressBlock(const CustomerRecord& c)
    {
        QString t = QStringLiteral("<Address>") + kCrLf + element("AddressLine", c.Address1.left(40));
        // With the third-line setting on, Address2 and Address3 go as separate lines. Otherwise
        // there is one second line: all of Address2, or only its first CRLF-separated part when
        // the don't-merge setting is on.
        if (isOne(s.chkUseAddLine_3)) {
            t += element("AddressLine", c.Address2.left(40)) + element("AddressLine", c.Address3.left(40));
        } else {
            const QString second = isOne(s.chkDontMergeAddressLine3) ? GetField(c.Address2, 1, kCrLf) : c.Address2;
            t += element("AddressLine", second.left(40));
        }
        return t + element("City", c.City.left(40)) + element("State", c.County.left(40))
               + element("PostCode", c.Postcode) + QStringLiteral("<Country Code=\"Country Code\">")
               + x.text(c.CountryCode) + QStringLiteral("</Country></Address>") + kCrLf;
    }

    // Buyer and invoice: the name first.
    QString contactBlockA(const CustomerRecord& c)
    {
        return QStringLiteral("<Contact>") + kCrLf + line("Name", c.Name) + element(phoneTag, c.Telephone)
               + element("Email", c.Email) + QStringLiteral("</Contact>") + kCrLf;
    }

    // Delivery: the name last.
    QString contactBlockB(const CustomerRecord& c)
    {
        return QStringLiteral("<Contact>") + kCrLf + element(phoneTag, c.Telephone) + element("Email", c.Email)
               + line("Name", c.Name) + QStringLiteral("</Contact>") + kCrLf;
    }

    // The invoice customer's branch code is used when the setting is on and the code holds more
    // than blanks. Otherwise the ordering customer's account code is used, which
    // settleHorizonAccount may have filled.
    QString buyerCode() const
    {
        const QString& invoiceRef = order.InvoiceCustomer.DeliveryBranchCode;
        if (isOne(s.chkHorizonUseInvoiceAddressBackOfficeRef) && !withoutBlanks(invoiceRef).isEmpty())
            return invoiceRef;
        return order.ordCustomer.AccountCode;
    }

    // Buyer and InvoiceTo are both built from the invoice customer, so the two blocks carry the
    // same party, address and contact.
    QString buyerAndInvoice()
    {
        const CustomerRecord& inv = order.InvoiceCustomer;
        return QStringLiteral("<Buyer>") + kCrLf + QStringLiteral("<BuyerReferences>") + kCrLf
               + line("SuppliersCodeForBuyer", buyerCode()) + QStringLiteral("</BuyerReferences>") + kCrLf
               + element("Party", inv.CompanyName) + addressBlock(inv) + contactBlockA(inv) + QStringLiteral("</Buyer>")
               + QStringLiteral("<InvoiceTo>") + kCrLf + element("Party", inv.CompanyName) + addressBlock(inv)
               + contactBlockA(inv) + QStringLiteral("</InvoiceTo>");
    }

    // If company names are allowed and the party is not excluded, the party is the delivery
    // address title. It falls back to the ordering company when that title is empty or "default"
    // in any case. If company names are barred, the ordering company appears only when the
    // delivery address is the ordering customer's own address. Every other case leaves Party
    // empty.
    QString deliveryParty() const
    {
        const bool noCompany = isOne(s.chkDontIncludeCompanyInDeliveryAddress);
        const CustomerRecord& del = order.delCustomer;
        if (!noCompany && !isOne(s.chkHorizonExcludeDeliveryParty)) {
            if (del.AddressTitle.isEmpty() || del.AddressTitle.toUpper() == QLatin1String("DEFAULT"))
                return order.ordCustomer.CompanyName;
            return del.AddressTitle;
        }
        if (noCompany && del.WebAddressId == order.ordCustomer.WebAddressId)
            return order.ordCustomer.CompanyName;
        return QString();
    }

    // Notes made only of blanks give an empty DeliveryInformation element. Other notes are put on
    // one line by notesOnOneLine and then escaped.
    QString delivery()
    {
        const CustomerRecord& del = order.delCustomer;
        QString t = QStringLiteral("<Delivery>") + kCrLf + QStringLiteral("<DeliverTo>") + kCrLf
                    + element("Party", deliveryParty()) + addressBlock(del) + contactBlockB(del);
        // The branch code becomes a location reference only when the setting is on and the code is
        // non-empty; a code of blanks still goes.
        if (isOne(s.chkUseBuyersCodeForLocation) && !del.DeliveryBranchCode.isEmpty())
            t += QStringLiteral("<DeliverToReferences>") + kCrLf + line("BuyersCodeForLocation", del.DeliveryBranchCode)
                 + QStringLiteral("</DeliverToReferences>") + kCrLf;
        t += QStringLiteral("</DeliverTo>") + kCrLf;
        const QString& notes = order.header.DespatchNotes;
        if (trimBlanks(notes).isEmpty())
            t += QStringLiteral("<DeliveryInformation/>") + kCrLf;
        else
            t += line("DeliveryInformation", notesOnOneLine(notes));
        return t + QStringLiteral("</Delivery>");
    }

    // Product, quantity and price of a line; the blanks in front are part of
    // the document.
    QString productToPrice(const QString& code, const QString& description, const QString& quantity,
                           const QString& unitPrice, const QString& taxRate, const QString& taxValue)
    {
        return QStringLiteral("  <Product>") + kCrLf + QStringLiteral("    ") + line("SuppliersProductCode", code)
               + QStringLiteral("    ") + line("Description", description) + QStringLiteral("  </Product>") + kCrLf
               + QStringLiteral("  <Quantity>") + kCrLf + QStringLiteral("    ") + line("Amount", quantity)
               + QStringLiteral("  </Quantity>") + kCrLf + QStringLiteral("  <Price>") + kCrLf + QStringLiteral("    ")
               + line("UnitPrice", unitPrice) + QStringLiteral("    <LineTax>") + kCrLf + QStringLiteral("      ")
               + line("TaxRate", taxRate) + QStringLiteral("      ") + line("TaxValue", taxValue)
               + QStringLiteral("    </LineTax>") + kCrLf + QStringLiteral("  </Price>") + kCrLf;
    }

    // The product code and description are decoded from web text before escaping. With additional
    // line notes, LineRef and CostCentre go into OrderLineReferences before the product. Without
    // them, CostCentre follows the price and no references block is written.
    QString orderLine(int number, const OrderLine& l)
    {
        const bool lineNotes = isOne(s.chkHorizonUseAdditionalLineNotes);
        QString t = QStringLiteral("<OrderLine>") + kCrLf + QStringLiteral("  ")
                    + line("LineNumber", QString::number(number));
        if (lineNotes)
            t += QStringLiteral("<OrderLineReferences>") + kCrLf + line("ContractOrderReference", l.LineRef)
                 + line("CostCentre", l.CostCentreCode) + QStringLiteral("</OrderLineReferences>") + kCrLf;
        t += productToPrice(DecodeWebText(l.ProductCode), DecodeWebText(l.ProductDescription),
                            QString::number(l.QtyOrdered), numberToText(l.UnitNet), numberToText(l.VATRate),
                            numberToText(l.LineVAT));
        if (!lineNotes)
            t += line("CostCentre", l.CostCentreCode);
        if (isOne(s.chkHorizonExtraXML))
            t += line("LineRef", l.LineRef);
        return t + QStringLiteral("</OrderLine>") + kCrLf;
    }

    // The carriage line never has the line references part.
    QString carriageLine(int number, const QString& carriageCode)
    {
        // Quantity 1, priced from the header's delivery net and VAT at the default tax rate
        // setting. An empty CostCentre is always written, and an empty LineRef is written with the
        // extra-XML setting.
        const OrderHeader& h = order.header;
        QString t = QStringLiteral("<OrderLine>") + kCrLf + QStringLiteral("  ")
                    + line("LineNumber", QString::number(number));
        t += productToPrice(carriageCode, QStringLiteral("Web Carriage"), QStringLiteral("1"),
                            numberToText(h.DeliveryNet), numberToText(s.txtDefaultTaxRate),
                            numberToText(h.DeliveryVAT));
        t += QStringLiteral("  <CostCentre></CostCentre>") + kCrLf;
        if (isOne(s.chkHorizonExtraXML))
            t += QStringLiteral("<LineRef></LineRef>") + kCrLf;
        return t + QStringLiteral("</OrderLine>") + kCrLf;
    }

    QString settlement()
    {
        const OrderHeader& h = order.header;
        return QStringLiteral("<Settlement>") + kCrLf + QStringLiteral("<CardDetails>") + kCrLf
               + line("Issuer", h.PayMethod) + QStringLiteral("</CardDetails>") + kCrLf
               + line("PaymentRef", h.CreditCardAuthCode) + QStringLiteral("</Settlement>") + kCrLf;
    }

    QString document(const QString& reference, int32_t lineCount, const QString& carriageCode, double totalLineNet,
                     double totalLineVat)
    {
        // The declared ISO-8859-1 encoding matches the XmlValues charset chosen in
        // WriteHorizonOrderXml.
        QString t = QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>") + kCrLf
                    + QStringLiteral("<Order>") + kCrLf;
        t += orderReferences(reference);
        t += line("OrderDate", xmlOrderDate(order.header.OrderDate));
        t += orderTotal(totalLineNet, totalLineVat);
        t += buyerAndInvoice();
        t += delivery();
        // Lines are read from index 1 to lineCount, so order.lines must hold at least lineCount +
        // 1 entries. When carriageLineDue agrees, the carriage line takes number lineCount + 1.
        for (int i = 1; i <= lineCount; ++i)
            t += orderLine(i, order.lines[i]);
        if (carriageLineDue(s, carriageCode, order.header.DeliveryNet))
            t += carriageLine(lineCount + 1, carriageCode);
        if (cardAuthorisationShown())
            t += settlement();
        return t + QStringLiteral("</Order>");
    }
};

// The ".upl" file takes the final name, replacing a file that an earlier
// attempt left there (its upload failed, so it was not removed).
Status moveToFinalName(const QString& from, const QString& to)
{
    // The error_code overload turns a failed rename into a Status carrying both paths and the
    // system message, instead of throwing.
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData(), error);
    if (error)
        return Status::failure(QStringLiteral("Cannot rename ") + from + QStringLiteral(" to ") + to
                               + QStringLiteral(": ") + QString::fromStdString(error.message()));
    return Status::success();
}

} // namespace

bool IsNotBlank(const QString& text)
{
    return !text.isEmpty();
}

// Example: with list "a¬x¬2|b¬y¬3" and key "B", the first entry's old code "A" does not match and
// the second does. That gives newCode "y", newPrice "3" and a result of true. An empty list
// returns false at once, with both outputs already cleared.
bool LookupMappingPair(const QString& list, const QString& key, QString& newCode, QString& newPrice)
{
    newCode.clear();
    newPrice.clear();
    if (list.isEmpty())
        return false;
    const QString wanted = key.toUpper();
    for (const QString& entry : list.split(QLatin1Char('|'))) {
        if (GetField(entry, 1, kFieldSeparator).toUpper() == wanted) {
            newCode = GetField(entry, 2, kFieldSeparator);
            newPrice = GetField(entry, 3, kFieldSeparator);
            return true;
        }
    }
    return false;
}

// With prefix "W1" and id "123" this gives "W1_123", which is used both in the file names and in
// the document's references.
QString horizonOrderReference(const QString& sitePrefix, const QString& orderId)
{
    return sitePrefix.isEmpty() ? orderId : sitePrefix + QLatin1Char('_') + orderId;
}

// Nothing changes when the customer already has an account code. If there is no surfer account and
// the blank-account setting is anything but exactly "0", the code stays empty.
void settleHorizonAccount(const Settings& s, const QString& surferAccount, CustomerRecord& ordCustomer)
{
    if (!ordCustomer.AccountCode.isEmpty())
        return;
    if (!surferAccount.isEmpty())
        ordCustomer.AccountCode = surferAccount;
    else if (s.chkHorizonSendBlankAccountRef == QLatin1String("0"))
        ordCustomer.AccountCode = s.txtNewCustomerPrefix + ordCustomer.WebCustomerId;
}

QString buildHorizonOrderText(const Context& ctx, const QString& orderId, int32_t lineCount, const HorizonSite& site,
                              double totalLineNet, double totalLineVat, const OrderRecords& order, XmlValues& xml)
{
    const Settings& s = ctx.settings;
    // The choice made here fixes the telephone element name in every contact block of the
    // document.
    const QString phoneTag = isOne(s.chkHorizonTagTelephoneWithSwitchboard) ? QStringLiteral("Switchboard")
                                                                            : QStringLiteral("DDI");
    HorizonXml builder{s, order, xml, phoneTag};
    return builder.document(horizonOrderReference(site.sitePrefix, orderId), lineCount, site.carriageCode, totalLineNet,
                            totalLineVat);
}

bool WriteHorizonOrderXml(Context& ctx, const QString& orderId, int32_t lineCount, const HorizonSite& site,
                          double totalLineNet, double totalLineVat, const QString& orderFolder,
                          const FtpAccount& orderFtp, bool silent, OrderRecords& order, const FtpAccount& horizonFtp,
                          QString* failureDetail, FtpClient* ftp)
{
    // The Horizon server, when the site has one, else the order FTP server
    // (always the account's start folder).
    FtpAccount target = horizonFtp;
    // When neither account names a server, target.server stays empty and the file is only written
    // locally.
    if (target.server.isEmpty())
        target = {orderFtp.server, orderFtp.login, orderFtp.password, QString()};

    // Asked before anything is written, so an order for a server that already failed in this pass
    // leaves no file behind and is tried again later. With no server the check is skipped.
    if (!target.server.isEmpty() && !serverTakesOrders(ctx, ftpServerName(target.server), target.login, failureDetail))
        return false;

    // This changes the caller's order, so buyerCode sees the settled account and the caller keeps
    // it.
    settleHorizonAccount(ctx.settings, site.surferAccount, order.ordCustomer);
    const QString reference = horizonOrderReference(site.sitePrefix, orderId);
    const QString finalName = QStringLiteral("ord_") + reference + QStringLiteral(".xml");
    // The file is written under .upl and renamed only once complete, so a reader of .xml files
    // never sees a half-written document.
    const QString uploadName = QStringLiteral("ord_") + reference + QStringLiteral(".upl");
    XmlValues xml(XmlCharset::Iso88591);
    const QString text = buildHorizonOrderText(ctx, orderId, lineCount, site, totalLineNet, totalLineVat, order, xml);
    // Called once the whole text is built, with the final file name.
    xml.logDropped(ctx, finalName);

    Status s = writeOrderFile(orderFolder, uploadName, text);
    if (s)
        s = moveToFinalName(orderFilePath(orderFolder, uploadName), orderFilePath(orderFolder, finalName));
    // Write and rename failures share one report: it goes to the log in silent mode, otherwise to
    // the person, and to failureDetail either way.
    if (!s) {
        if (silent)
            ctx.log.write(ctx.log.stamp() + QStringLiteral("Error creating Horizon xml file.") + kCrLf + s.errorText());
        else
            ctx.person.showMessage(QStringLiteral("Error creating Horizon xml file") + kCrLf + s.errorText());
        if (failureDetail)
            *failureDetail = s.errorText();
        return false;
    }
    // With no server, the renamed file stays in the folder and the order counts as delivered.
    if (target.server.isEmpty())
        return true;
    // The local ord_ file is sent under the remote name upl_<reference>.xml.
    const OrderUpload upload = uploadOrderFile(ctx, ftp, finalName,
                                               QStringLiteral("upl_") + reference + QStringLiteral(".xml"),
                                               target.server, target.login, target.password, target.folder, orderFolder,
                                               QStringLiteral("Sending to tirovan server"), true);
    // On a failed upload the local .xml stays in the folder, and failureDetail gets the upload's
    // own reason; nothing is shown here.
    if (!upload.sent) {
        if (failureDetail)
            *failureDetail = upload.failure;
        return false;
    }
    // A failed removal is only logged: the order has already reached the server, so the result
    // stays true and the file is left in place.
    QFile sent(orderFilePath(orderFolder, finalName));
    if (!sent.remove())
        ctx.log.write(ctx.log.stamp() + QStringLiteral(" Cannot delete ") + sent.fileName() + QStringLiteral(": ")
                      + sent.errorString() + QStringLiteral("; the order went to ") + ftpServerName(target.server)
                      + QStringLiteral(" and the file stays"));
    return true;
}

} // namespace quorvel
