/*
 * Builds a ContractPrices document as bytes in memory and names its file. The constructor writes
 * the opening tag and the three header lines. addDetails appends one block per price until finish
 * adds the closing tag and sets m_finished, which blocks later additions. Each line goes through
 * line(), which escapes the value with XmlValues. contractPricesFileName and
 * contractPricesFileNameUsable form and check the name the platform reads the account and kind
 * from.
 */
#include "twoway/ContractPricesDocument.h"

#include "core/OrderFile.h"
#include "core/TextHelpers.h"

#include <QFile>

namespace quorvel {

namespace {

// Written before each line rather than after it, so the closing tag ends the bytes with no line
// end.
const QByteArray kLineEnd = "\r\n";

} // namespace

ContractPricesDocument::ContractPricesDocument(const QString& failureAddress, const QString& priority,
                                               const QString& account)
    : m_account(account)
{
    m_bytes = "<ContractPrices>";
    line("<FailureEmailAddress>", failureAddress, "</FailureEmailAddress>");
    line("<ContractPriority>", priority, "</ContractPriority>");
    line("<BackOfficeAccount>", account, "</BackOfficeAccount>");
}

void ContractPricesDocument::line(const char* open, const QString& value, const char* close)
{
    m_bytes += kLineEnd;
    m_bytes += open;
    // With no declaration every character beyond ASCII becomes a reference,
    // so the Windows-1252 bytes are the ASCII ones.
    m_bytes += m_xml.text(value).toLatin1();
    m_bytes += close;
}

bool ContractPricesDocument::addDetails(const QString& productCode, const QString& sellNet, bool onContract)
{
    // Only spaces are removed: a product code of "   " is refused, while one holding a tab still
    // gets a block.
    if (m_finished || QString(productCode).remove(QLatin1Char(' ')).isEmpty())
        return false;
    m_bytes += kLineEnd;
    m_bytes += "<ContractDetails>";
    line("<ProductCode>", productCode, "</ProductCode>");
    line("<SellNet>", sellNet, "</SellNet>");
    m_bytes += kLineEnd;
    m_bytes += onContract ? "<OnContract>1</OnContract>" : "<OnContract>0</OnContract>";
    m_bytes += kLineEnd;
    m_bytes += "</ContractDetails>";
    ++m_details;
    return true;
}

void ContractPricesDocument::finish()
{
    if (m_finished)
        return;
    m_bytes += kLineEnd;
    m_bytes += "</ContractPrices>";
    m_finished = true;
}

void ContractPricesDocument::logDropped(Context& ctx, const QString& fileName) const
{
    m_xml.logDropped(ctx, fileName);
}

QString contractPricesKindWord(ContractPricesKind kind)
{
    return kind == ContractPricesKind::Amend ? QStringLiteral("amend") : QStringLiteral("replace");
}

QString contractPricesFileName(ContractPricesKind kind, const QString& account, const QString& databaseName,
                               bool restRoute, const QDateTime& now)
{
    QString plainAccount = account;
    plainAccount.remove(QLatin1Char('/'));
    plainAccount.remove(QLatin1Char('\\'));
    // On the FTP route, an account "AB/1" with database "web1" gives "web1_AB1-" followed by the
    // 14-digit stamp and "_replace_prices.xml".
    QString name = restRoute ? QString() : databaseName + QLatin1Char('_');
    name += plainAccount + QLatin1Char('-') + now.toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('_')
            + contractPricesKindWord(kind) + QStringLiteral("_prices.xml");
    return name;
}

bool contractPricesFileNameUsable(const QString& name)
{
    // The limit counts bytes in the local file-name encoding, so characters beyond ASCII can use
    // more than one byte each.
    constexpr qsizetype kLongestName = 255;
    return isSafeFileName(name) && !hasControlCharacter(name) && !name.contains(QLatin1Char('"'))
           && QFile::encodeName(name).size() <= kLongestName;
}

} // namespace quorvel
