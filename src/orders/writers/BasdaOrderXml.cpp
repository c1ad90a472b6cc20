/*
 * Builds a purchase-order XML text from an order's records and delivers it. WriteBasdaOrderXml
 * first checks the file name and the order server, then settles the customer's account code around
 * writing the customer CSV. BasdaDocument then appends the order's sections, in fixed order, to
 * one CR LF text, escaping values through the shared XmlValues. The text goes to the backup folder
 * when that is configured, then to the order folder, and is uploaded by FTP when the site has an
 * address; after a successful upload the local file is removed. Failures that belong to this
 * writer go through fail, which logs or shows a message and fills the caller's failure detail.
 */
#include "orders/writers/BasdaOrderXml.h"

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
#include "orders/writers/ProgressCustomerCsv.h"
#include "platform/FtpUpload.h"

#include <QFile>
#include <QStringList>

namespace quorvel {

namespace {

// Settings flags are compared as text, so only the exact string "1" turns on a feature tested
// against kOne; "true" or " 1" count as off.
const QLatin1String kOne("1");

// Numeric in parseNumber's sense. It decides whether a branch code or an address title is written
// as a location code or as a GLN.
bool isNumeric(const QString& text)
{
    return parseNumber(text).has_value();
}

// Only spaces are removed before the test, so a line holding a tab still counts as not blank; an
// empty text is blank.
bool isBlank(const QString& text)
{
    return QString(text).remove(QLatin1Char(' ')).isEmpty();
}

// The despatch notes cut into at most four narrative pieces: every piece but
// the last ends before a blank and holds at most 30 characters, the blank at
// a break is dropped, the last piece runs to the end of the notes, anything
// after a fourth break is dropped. A word longer than that is not split: it
// makes a piece of its own (breaking at a blank seen in an earlier piece
// would give empty pieces and lose characters).
QStringList narrativePieces(const QString& notes)
{
    QStringList pieces;
    const qsizetype length = notes.size();
    qsizetype c = 1;     // position within the current piece, from 1
    qsizetype start = 1; // where the current piece starts, from 1
    qsizetype cut = 0;   // c of the last blank below 30 in this piece
    for (qsizetype p = 1; p <= length; ++p, ++c) {
        const bool atEnd = p == length;
        if (notes[p - 1] != QLatin1Char(' ') && !atEnd)
            continue;
        // A blank before the 30th position is only remembered as the latest break candidate. The
        // piece is not cut until a blank at c >= 30 or the end of the notes forces it.
        if (!atEnd && c < 30) {
            cut = c;
            continue;
        }
        // cut is the blank's position in the piece, so the piece keeps cut - 1 characters and
        // start += cut steps over the blank. At the end, c + 1 keeps the final character, and a
        // blank at c 30 or 31 is itself the cut. Example: 20 'A', a blank, 10 'B', a blank, 5 'C'
        // (37 chars). The blank at 32 cuts at the remembered 21, giving 20 A's; the end then gives
        // "BBBBBBBBBB CCCCC".
        if (atEnd)
            cut = c + 1;
        else if (c == 30 || c == 31 || cut == 0)
            cut = c;
        pieces << notes.mid(start - 1, cut - 1);
        if (pieces.size() == 4)
            return pieces;
        start += cut;
        // Moving p to start and c to 1, together with the loop's increment, keeps c equal to p -
        // start + 1 for the next piece.
        if (!atEnd)
            p = start;
        c = 1;
        cut = 0;
    }
    // A break right before the last character leaves that character alone
    // after the scan; it is the last piece.
    if (start <= length)
        pieces << notes.mid(start - 1);
    return pieces;
}

// Appends the whole document to m_text in a single pass. m_text is never cleared, so each instance
// should build one order only.
class BasdaDocument {
public:
    BasdaDocument(const Context& ctx, XmlValues& xml) : m_ctx(ctx), m_settings(ctx.settings), m_xml(xml) {}

    // Sections follow in a fixed order: head, references, date, buyer, delivery, invoice,
    // narrative, lines, then the optional carriage. Lines are read from order.lines[1] to
    // order.lines[lineCount], so lines are indexed from 1. The carriage line takes number
    // lineCount + 1 and is written when a carriage code exists and either the setting forces it or
    // DeliveryNet is above zero.
    QString build(const QString& orderId, int32_t lineCount, const QString& carriageCode, OrderRecords& order)
    {
        OrderHeader& h = order.header;
        // This changes the caller's DespatchNotes. One replace pass collapses non-overlapping
        // pairs of blanks, so four blanks become two, not one.
        h.DespatchNotes.replace(QStringLiteral("  "), QStringLiteral(" "));
        head();
        references(orderId, order);
        // Only the date part of OrderDate is written, as yyyy-MM-dd.
        put(QStringLiteral("<OrderDate>") + h.OrderDate.date().toString(QStringLiteral("yyyy-MM-dd"))
                + QStringLiteral("</OrderDate>"),
            true);
        buyer(order.ordCustomer);
        delivery(order.delCustomer);
        invoice(order.InvoiceCustomer);
        narrative(h.DespatchNotes);
        for (int i = 1; i <= lineCount; ++i)
            orderLine(i, order.lines[i], h.PORef);
        if (!carriageCode.isEmpty() && (m_settings.chkPutCarriageOntoEveryOrder == kOne || h.DeliveryNet > 0))
            carriageLine(lineCount + 1, carriageCode, h.DeliveryNet);
        put(QStringLiteral("</Order>"), m_settings.chkProgressAddExtraLineFeed == kOne);
        return m_text;
    }

private:
    // Some callers leave lineEnd false, so the next element follows on the same output line.
    void put(const QString& piece, bool lineEnd = false)
    {
        m_text += piece;
        if (lineEnd)
            m_text += kCrLf;
    }
    void line(const QString& piece) { put(piece, true); }
    // <tag>value</tag>, the value made safe.
    QString element(const char* tag, const QString& value)
    {
        return QLatin1Char('<') + QLatin1String(tag) + QLatin1Char('>') + m_xml.text(value) + QStringLiteral("</")
               + QLatin1String(tag) + QLatin1Char('>');
    }

    void head()
    {
        // The stamp is the clock's time when the document is built, not the order date.
        const QDateTime now = m_ctx.clock.now();
        line(QStringLiteral("<?xml version=\"1.0\" ?>"));
        line(QStringLiteral("<Order xmlns=\"urn:schemas-basda-org:2000:purchaseOrder:xdr:3.01\">"));
        line(QStringLiteral("<OrderHead>"));
        line(QStringLiteral("<Schema>"));
        line(QStringLiteral("<Version>3.05</Version>"));
        line(QStringLiteral("</Schema>"));
        line(QStringLiteral("<Parameters>"));
        line(QStringLiteral("<Language>en-GB</Language>"));
        line(QStringLiteral("<DecimalSeparator>.</DecimalSeparator>"));
        line(QStringLiteral("<Precision>18.2</Precision>"));
        line(QStringLiteral("</Parameters>"));
        line(QStringLiteral("<DateTimeStamp>") + now.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss"))
             + QStringLiteral("</DateTimeStamp>"));
        line(QStringLiteral("<OrderType Code=\"PUO\">Purchase Order</OrderType>"));
        line(QStringLiteral("<Checksum></Checksum>"));
        line(QStringLiteral("</OrderHead>"));
    }

    void references(const QString& orderId, const OrderRecords& order)
    {
        const OrderHeader& h = order.header;
        // The order id goes into the buyer's number only when the exclude setting is exactly "0";
        // any other value, empty included, gives the PO reference alone. Example: order 1234 with
        // PO "AB" gives "1234 - AB".
        const bool withOrderId = m_settings.chkExcludeWebNoFromBuyersOrderNumber == QLatin1String("0");
        const QString buyersNumber = withOrderId ? orderId + QStringLiteral(" - ") + h.PORef : h.PORef;
        // The order-level cost centre is taken from the first line only.
        const QString& costCentre = order.lines[1].CostCentreCode;

        line(QStringLiteral("<OrderReferences>"));
        put(QStringLiteral("<BuyersOrderNumber Preserve=\"true\">") + m_xml.text(buyersNumber)
            + QStringLiteral("</BuyersOrderNumber>"));
        put(kCrLf);
        // With structured referencing and a cost centre, the reference is cost centre, delimiter,
        // PO reference, with no length limit. Otherwise it is the buyer's number plus " - " and
        // the cost centre, cut to 35 characters: "1234 - AB" with "CC9" gives "1234 - AB - CC9".
        if (m_settings.chkProgressStructuredReferencing == kOne && !costCentre.isEmpty()) {
            put(QStringLiteral("<ContractOrderReference xml:space=\"preserve\">")
                + m_xml.text(costCentre + m_settings.txtProgressStructuredDelimiter + h.PORef)
                + QStringLiteral("</ContractOrderReference>"));
        } else {
            QString reference = buyersNumber;
            if (!costCentre.isEmpty())
                reference += QStringLiteral(" - ") + costCentre;
            put(element("ContractOrderReference", reference.left(35)));
        }
        put(kCrLf);
        line(QStringLiteral("</OrderReferences>"));
        // The Service Type block is written for any setting value but "1". Its opening tag shares
        // a line with the OrderReference tag that follows.
        if (m_settings.chkProgressServiceType != kOne) {
            put(QStringLiteral("<OP:AdditionalOrderReferences xmlns:OP=\"urn:schemas-bossfed-co-uk:OPOrder-v1\">"));
            line(QStringLiteral("<OP:OrderReference ReferenceDesc=\"Service Type\">"));
            line(QStringLiteral("<OP:Reference>S</OP:Reference>"));
            line(QStringLiteral("</OP:OrderReference>"));
            line(QStringLiteral("</OP:AdditionalOrderReferences>"));
        }
    }

    // Every address line, empty ones too (none for an empty address), or
    // only those that hold more than blanks.
    void addressLines(const QString& address, bool skipBlankLines)
    {
        // The address is split on CR LF only, so a bare LF stays inside one AddressLine.
        if (address.isEmpty())
            return;
        for (const QString& piece : address.split(kCrLf)) {
            if (!skipBlankLines || !isBlank(piece))
                line(element("AddressLine", piece));
        }
    }

    void postcodeAndCountry(const CustomerRecord& r)
    {
        line(element("PostCode", r.Postcode));
        line(QStringLiteral("<Country Code=\"") + m_xml.attribute(r.CountryCode) + QStringLiteral("\">")
             + m_xml.text(r.CountryName) + QStringLiteral("</Country>"));
    }

    static const QString& companyOrName(const CustomerRecord& r)
    {
        // Falls back to the name only when the company name is empty; a company name made of
        // blanks is kept, unlike in delivery, which tests with isBlank.
        return r.CompanyName.isEmpty() ? r.Name : r.CompanyName;
    }

    void buyer(const CustomerRecord& r)
    {
        line(QStringLiteral("<Buyer>"));
        line(QStringLiteral("<BuyerReferences>"));
        // The account code is sent upper-cased.
        line(element("SuppliersCodeForBuyer", r.AccountCode.toUpper()));
        line(QStringLiteral("<TaxNumber></TaxNumber>"));
        line(QStringLiteral("</BuyerReferences>"));
        line(element("Party", companyOrName(r)));
        line(QStringLiteral("<Address>"));
        addressLines(r.Address, false);
        postcodeAndCountry(r);
        line(QStringLiteral("</Address>"));
        line(QStringLiteral("</Buyer>"));
    }

    void delivery(const CustomerRecord& r)
    {
        line(QStringLiteral("<Delivery>"));
        line(QStringLiteral("<DeliverTo>"));
        const QString* location = nullptr;
        // The location code is the address description when that setting is "1", even if it is
        // empty. Otherwise it is a non-empty delivery branch code, else an address title that
        // parses as a number. With none of these the references block is left out.
        if (m_settings.chkProgressUseAddressDescription == kOne)
            location = &r.AddressTitle;
        else if (!r.DeliveryBranchCode.isEmpty())
            location = &r.DeliveryBranchCode;
        else if (isNumeric(r.AddressTitle))
            location = &r.AddressTitle;
        if (location) {
            line(QStringLiteral("<DeliverToReferences>"));
            line(element("BuyersCodeForLocation", *location));
            line(QStringLiteral("</DeliverToReferences>"));
        }
        // Skips a company name or name made only of blanks; the address title is used even when it
        // is blank.
        const QString& party = !isBlank(r.CompanyName) ? r.CompanyName : !isBlank(r.Name) ? r.Name : r.AddressTitle;
        line(element("Party", party));
        line(QStringLiteral("<Address>"));
        addressLines(r.Address, true);
        postcodeAndCountry(r);
        line(QStringLiteral("</Address>"));
        line(QStringLiteral("<Contact>"));
        // With the extra contact info, Department and Mobile end with a blank instead of CR LF.
        // Department therefore shares a line with DDI, and Mobile with the closing Contact tag.
        if (m_settings.chkExtraProgressDeliveryContactInfo == kOne) {
            line(element("Name", r.Name));
            put(element("Department", r.AddressTitle) + QLatin1Char(' '));
            line(element("DDI", r.Telephone));
            line(element("Email", r.Email));
            put(element("Mobile", r.Mobile) + QLatin1Char(' '));
        } else {
            line(element("Email", r.Email));
        }
        line(QStringLiteral("</Contact>"));
        line(QStringLiteral("</DeliverTo>"));
        line(QStringLiteral("</Delivery>"));
    }

    void invoice(const CustomerRecord& r)
    {
        line(QStringLiteral("<InvoiceTo>"));
        // A numeric delivery branch code, else a numeric address title, is sent as the GLN and
        // replaces Party and Address entirely. The contact email is written either way.
        const QString* gln = isNumeric(r.DeliveryBranchCode) ? &r.DeliveryBranchCode
                             : isNumeric(r.AddressTitle)     ? &r.AddressTitle
                                                             : nullptr;
        if (gln) {
            line(QStringLiteral("<InvoiceToReferences>"));
            line(element("GLN", *gln));
            line(QStringLiteral("</InvoiceToReferences>"));
        } else {
            line(element("Party", companyOrName(r)));
            line(QStringLiteral("<Address>"));
            addressLines(r.Address, false);
            postcodeAndCountry(r);
            line(QStringLiteral("</Address>"));
        }
        line(QStringLiteral("<Contact>"));
        line(element("Email", r.Email));
        line(QStringLiteral("</Contact>"));
        line(QStringLiteral("</InvoiceTo>"));
    }

    void narrative(const QString& notes)
    {
        // Empty notes still give one empty Narrative element.
        if (notes.isEmpty()) {
            line(QStringLiteral("<Narrative></Narrative>"));
            return;
        }
        for (const QString& piece : narrativePieces(notes))
            line(element("Narrative", piece));
    }

    // The line number comes from the loop index, not from the record. Product code and description
    // are decoded from web markup before escaping. Quantity goes through QString::number and the
    // prices through formatMoney.
    void orderLine(int i, const OrderLine& l, const QString& poRef)
    {
        line(QStringLiteral("<OrderLine>"));
        put(QStringLiteral("<LineNumber Preserve=\"true\">") + QString::number(i) + QStringLiteral("</LineNumber>"));
        line(QStringLiteral("<OrderLineReferences>"));
        if (m_settings.chkProgressStructuredReferencing == kOne && !l.CostCentreCode.isEmpty()) {
            put(QStringLiteral("<BuyersOrderLineReference xml:space=\"preserve\">")
                + m_xml.text(l.CostCentreCode + m_settings.txtProgressStructuredDelimiter + poRef)
                + QStringLiteral("</BuyersOrderLineReference>"));
        } else {
            put(element("BuyersOrderLineReference", l.CostCentreCode));
        }
        put(kCrLf + QStringLiteral("</OrderLineReferences>"));
        line(QStringLiteral("<Product>"));
        line(element("SuppliersProductCode", DecodeWebText(l.ProductCode)));
        put(element("Description", DecodeWebText(l.ProductDescription)) + QStringLiteral("</Product>"));
        quantityAndPrice(QString::number(l.QtyOrdered), formatMoney(l.UnitNet));
        put(element("LineTotal", formatMoney(l.LineNet)));
        // Each CR LF-separated piece of LineRef becomes its own Narrative, empty pieces included.
        if (!l.LineRef.isEmpty()) {
            for (const QString& piece : l.LineRef.split(kCrLf))
                line(element("Narrative", piece));
        }
        line(QStringLiteral("</OrderLine>"));
    }

    // Packsize -1 and Units 1 are fixed; the amount and unit price arrive already formatted.
    void quantityAndPrice(const QString& amount, const QString& unitPrice)
    {
        line(QStringLiteral("<Quantity>"));
        line(QStringLiteral("<Packsize>-1</Packsize>"));
        line(QStringLiteral("<Amount>") + amount + QStringLiteral("</Amount>"));
        line(QStringLiteral("</Quantity>"));
        line(QStringLiteral("<Price>"));
        line(QStringLiteral("<Units>1</Units>"));
        line(QStringLiteral("<UnitPrice>") + unitPrice + QStringLiteral("</UnitPrice>"));
        line(QStringLiteral("</Price>"));
    }

    void carriageLine(int number, const QString& carriageCode, double deliveryNet)
    {
        // The charge is formatted by numberToText. The same text serves as both unit price and
        // line total, with quantity 1.
        const QString charge = numberToText(deliveryNet);
        line(QStringLiteral("<OrderLine>"));
        put(QStringLiteral("<LineNumber Preserve=\"true\">") + QString::number(number)
            + QStringLiteral("</LineNumber>"));
        line(QStringLiteral("<Product>"));
        line(element("SuppliersProductCode", carriageCode));
        put(QStringLiteral("<Description>Carriage</Description></Product>"));
        quantityAndPrice(QStringLiteral("1"), charge);
        line(QStringLiteral("<LineTotal>") + charge + QStringLiteral("</LineTotal></OrderLine>"));
    }

    // These references are held for the builder's lifetime, so the Context and XmlValues must
    // outlive it; the temporary in buildBasdaOrderText keeps to that.
    const Context& m_ctx;
    const Settings& m_settings;
    XmlValues& m_xml;
    QString m_text;
};

// The writer's own failure report: logged on an unattended run, else shown.
// `detail` gets the description for the order's failure block.
bool fail(Context& ctx, bool silent, const QString& orderFolder, const QString& description, QString* detail)
{
    if (detail)
        *detail = description;
    // The message always points at the backup folder, whatever the failure. Returning false lets
    // callers write return fail(...).
    const QString text = QStringLiteral("Error creating xml file.") + kCrLf + QStringLiteral("Check that folder ")
                         + orderFolder + QStringLiteral("/backup exists.") + kCrLf + description;
    if (silent)
        ctx.log.write(ctx.log.stamp() + text);
    else
        ctx.person.showMessage(text);
    return false;
}

} // namespace

QString buildBasdaOrderText(const Context& ctx, const QString& orderId, int32_t lineCount, const QString& carriageCode,
                            OrderRecords& order, XmlValues& xml)
{
    // A fresh builder is used for each call. The text is only returned, and the order's despatch
    // notes are changed in place.
    return BasdaDocument(ctx, xml).build(orderId, lineCount, carriageCode, order);
}

QString basdaFileName(const QString& sitePrefix, const QString& orderId)
{
    // Prefix "W1" and order "1234" give "W1_1234.xml", and an empty prefix gives "1234.xml". The
    // order file puts "ord_" in front of this name and the upload name puts "upl_".
    const QString base = sitePrefix.isEmpty() ? orderId : sitePrefix + QLatin1Char('_') + orderId;
    return base + QStringLiteral(".xml");
}

// Returns true once the order file is stored and, with an FTP address, sent. Otherwise it returns
// false, with failureDetail set when given, by fail or by the calls it stops at. Nothing leaves
// before the name and server checks pass, and the customer file goes before the order.
bool WriteBasdaOrderXml(Context& ctx, const QString& orderId, int32_t lineCount, const SiteValues& site, bool silent,
                        OrderRecords& order, TirovanConnection* webDatabase, QString* failureDetail, FtpClient* ftp)
{
    const Settings& s = ctx.settings;
    const QString name = basdaFileName(site.sitePrefix, orderId);
    const QString fileName = QStringLiteral("ord_") + name;
    const QString folder = site.documentPath;
    // An order id that would lead out of the order folder stops here, before
    // anything is sent or stored.
    if (!isSafeFileName(fileName))
        return fail(ctx, silent, folder, QStringLiteral("Unsafe order file name: ") + fileName, failureDetail);
    // An order server that failed earlier in the pass: the order waits, and
    // no customer file goes ahead of it.
    if (!site.ftpAddress.isEmpty()
        && !serverTakesOrders(ctx, ftpServerName(site.ftpAddress), site.ftpLogin, failureDetail))
        return false;

    CustomerRecord& customer = order.ordCustomer;
    const QString surfer = trimBlanks(site.surferCode);
    // With a second FTP address configured and a web customer id, the surfer code is not taken as
    // the account. The account is then left to the customer-file writer or to the generated number
    // below.
    const bool webCustomerTakesAccount = !s.txtFTPAddress2.isEmpty() && !customer.WebCustomerId.isEmpty();
    if (!webCustomerTakesAccount && customer.AccountCode.isEmpty() && !surfer.isEmpty())
        customer.AccountCode = surfer;
    if (!WriteProgressCustomerCsv(ctx, site, silent, customer, webDatabase, failureDetail, ftp))
        return false;
    // An account still empty after the customer file is generated from the new-customer prefix,
    // the web customer id and the formatting setting.
    if (customer.AccountCode.isEmpty())
        customer.AccountCode = progressAccountNumber(site.newCustomerPrefix, customer.WebCustomerId,
                                                     s.txtProgressFormating);

    XmlValues xml(XmlCharset::NoDeclaration);
    const QString text = buildBasdaOrderText(ctx, orderId, lineCount, site.carriageCode, order, xml);
    // logDropped is called once the whole text is built, with the order file name.
    xml.logDropped(ctx, fileName);

    // The backup first: once the order file is in the order folder it may
    // already be Progress's.
    Status written = Status::success();
    // With backups off, written stays a success and only the order-folder copy is made. A failed
    // backup stops before the order folder is touched.
    if (s.chkSaveCustomerBackups == kOne)
        written = writeOrderFile(orderFilePath(folder, QStringLiteral("backup")), fileName, text);
    if (written)
        written = writeOrderFile(folder, fileName, text);
    if (!written)
        return fail(ctx, silent, folder, written.errorText(), failureDetail);

    // Without an FTP address the order is done once the local file is written.
    if (site.ftpAddress.isEmpty())
        return true;
    // The file is uploaded from the order folder under the "upl_" name.
    const OrderUpload upload = uploadOrderFile(ctx, ftp, fileName, QStringLiteral("upl_") + name, site.ftpAddress,
                                               site.ftpLogin, site.ftpPassword, QString(), folder,
                                               QStringLiteral("Sending to tirovan server"), silent);
    // A failed upload leaves the local file in place and passes the upload's own failure text on.
    if (!upload.sent) {
        if (failureDetail)
            *failureDetail = upload.failure;
        return false;
    }
    // The order is on the server: a local copy that will not go is noted,
    // not held against the order, which the next pass would send again.
    QFile sent(orderFilePath(folder, fileName));
    if (!sent.remove())
        ctx.log.write(ctx.log.stamp() + QStringLiteral(" Cannot delete ") + sent.fileName() + QStringLiteral(": ")
                      + sent.errorString() + QStringLiteral("; the order went to ") + ftpServerName(site.ftpAddress)
                      + QStringLiteral(" and the file stays"));
    return true;
}

} // namespace quorvel
