#pragma once
// For the XML order writers' tests: an order with awkward values in every
// free-text field, and a reader that parses a written document as the back
// office's parser would and gives its values back.

#include "orders/OrderRecords.h"

#include "support/QtPrinters.h"

#include <QByteArray>
#include <QDomDocument>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <vector>

namespace quorvel::testing {

// Markup characters, quotes, the end of a CDATA section, characters that
// ISO-8859-1 holds and ones it lacks, a tab and a control character XML
// forbids (U+0001, which the writers drop).
inline QString awkward(const QString& field)
{
    return field + QString::fromUtf16(u" A&B <c> \"q\" 'a' ]]> \u00a3\u00fc\u20ac\u0141\tx\u0001y");
}

// What a parser reads back of awkward(field): the same without U+0001.
inline QString readBack(const QString& field)
{
    return awkward(field).remove(QChar(0x0001));
}

inline void fillAwkward(CustomerRecord& c, const QString& p)
{
    c.Name = awkward(p + QStringLiteral("Name"));
    c.CompanyName = awkward(p + QStringLiteral("Co"));
    c.Address1 = awkward(p + QStringLiteral("A1"));
    c.Address2 = awkward(p + QStringLiteral("A2")) + QStringLiteral("\r\n") + awkward(p + QStringLiteral("A2b"));
    c.Address3 = awkward(p + QStringLiteral("A3"));
    c.City = awkward(p + QStringLiteral("City"));
    c.County = awkward(p + QStringLiteral("County"));
    c.Postcode = awkward(p + QStringLiteral("Pc"));
    c.CountryCode = awkward(p + QStringLiteral("Cc"));
    c.CountryName = awkward(p + QStringLiteral("Cn"));
    c.Telephone = awkward(p + QStringLiteral("Tel"));
    c.Fax = awkward(p + QStringLiteral("Fax"));
    c.Email = awkward(p + QStringLiteral("Mail"));
    c.AddressTitle = awkward(p + QStringLiteral("Title"));
    c.DeliveryBranchCode = awkward(p + QStringLiteral("Br"));
    c.AccountCode = awkward(p + QStringLiteral("Acc"));
    c.WebCustomerId = QStringLiteral("57");
}

// Two lines and three distinct address slots, every text awkward. Line 1's
// description holds a web markup the writers decode.
inline OrderRecords awkwardOrder()
{
    OrderRecords o;
    fillAwkward(o.ordCustomer, QStringLiteral("o"));
    fillAwkward(o.delCustomer, QStringLiteral("d"));
    fillAwkward(o.InvoiceCustomer, QStringLiteral("i"));
    o.ordCustomer.WebAddressId = QStringLiteral("1");
    o.delCustomer.WebAddressId = QStringLiteral("2");
    o.InvoiceCustomer.WebAddressId = QStringLiteral("3");
    OrderHeader& h = o.header;
    h.OrderDate = QDateTime(QDate(2026, 12, 10), QTime(0, 0));
    h.OrderTime = QStringLiteral("14:32:05");
    h.PORef = awkward(QStringLiteral("PO"));
    h.DespatchNotes = awkward(QStringLiteral("Notes")) + QStringLiteral("\r\n") + awkward(QStringLiteral("Notes2"));
    h.DeliveryMethod = awkward(QStringLiteral("Method"));
    h.PayMethod = awkward(QStringLiteral("Pay"));
    h.CreditCardAuthCode = awkward(QStringLiteral("Auth"));
    h.DepartmentCode = awkward(QStringLiteral("Dept"));
    h.CurrencyCode = awkward(QStringLiteral("Cur"));
    h.DeliveryNet = 5.95;
    h.DeliveryVAT = 1.19;
    h.PayValue = 43.7;
    h.Total = 43.7;
    h.DiscountValue = 2.5;
    h.VATRate = 20;
    h.PaymentStatus = 1;
    for (int i = 1; i <= 2; ++i) {
        OrderLine& l = o.lines[i];
        const QString n = QString::number(i);
        l.LineNumber = i;
        l.ProductCode = awkward(QStringLiteral("Code") + n);
        l.ProductDescription = awkward(QStringLiteral("Desc") + n);
        l.LineRef = awkward(QStringLiteral("Ref") + n);
        l.CostCentreCode = awkward(QStringLiteral("CC") + n);
        l.QtyOrdered = 2 * i;
        l.PackSize = 250;
        l.UnitNet = 12.5;
        l.LineNet = 25 * i;
        l.VATRate = 20;
        l.LineVAT = 5 * i;
        l.supplierCode = QStringLiteral("0");
        l.Options = {QString(), awkward(QStringLiteral("Opt") + n)};
    }
    o.lines[1].ProductDescription += QStringLiteral("<br>&#163;");
    return o;
}

// What the writers make of line 1's description.
inline QString decodedDescription1()
{
    return readBack(QStringLiteral("Desc1")) + QStringLiteral("\r\n\u00a3");
}

// The document must load into QDomDocument; its values are read with
// QXmlStreamReader, which hands over every piece of text as the document
// holds it. (QDomDocument in Qt 6.4 drops a text node of white space alone,
// such as a carriage return written as "&#13;" between two CDATA sections,
// so it would not read such a value back.)
class XmlReadBack {
public:
    explicit XmlReadBack(const QByteArray& bytes)
    {
        QDomDocument dom;
        QString domError;
        if (!dom.setContent(bytes, &domError))
            m_error = QStringLiteral("QDomDocument: ") + domError;
        QXmlStreamReader reader(bytes);
        std::vector<size_t> open;
        while (!reader.atEnd()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                open.push_back(m_elements.size());
                m_elements.push_back({reader.qualifiedName().toString(), reader.attributes(), QString()});
                break;
            case QXmlStreamReader::EndElement:
                open.pop_back();
                break;
            case QXmlStreamReader::Characters:
                for (const size_t i : open)
                    m_elements[i].text += reader.text();
                break;
            default:
                break;
            }
        }
        if (reader.hasError())
            m_error += reader.errorString()
                       + QStringLiteral(" at line %1, column %2").arg(reader.lineNumber()).arg(reader.columnNumber());
    }

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }

    // The text (CDATA sections and the text of inner elements included) of
    // every element called `tag`, in document order.
    QStringList texts(const QString& tag) const
    {
        QStringList out;
        for (const Element& e : m_elements) {
            if (e.name == tag)
                out << e.text;
        }
        return out;
    }
    // The text of the `n`-th element called `tag` (from 0); "<missing>" when
    // there is none.
    QString text(const QString& tag, int n = 0) const
    {
        const QStringList all = texts(tag);
        return n < all.size() ? all[n] : QStringLiteral("<missing>");
    }
    QString attribute(const QString& tag, const QString& name, int n = 0) const
    {
        for (const Element& e : m_elements) {
            if (e.name == tag && n-- == 0)
                return e.attributes.hasAttribute(name) ? e.attributes.value(name).toString()
                                                       : QStringLiteral("<missing>");
        }
        return QStringLiteral("<missing>");
    }

private:
    struct Element {
        QString name;
        QXmlStreamAttributes attributes;
        QString text;
    };
    std::vector<Element> m_elements;
    QString m_error;
};

} // namespace quorvel::testing
