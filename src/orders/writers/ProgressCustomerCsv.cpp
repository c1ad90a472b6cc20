/*
 * Gives a web customer with no back-office account a number and sends that customer to the
 * Progress server. WriteProgressCustomerCsv runs the steps in order. progressAccountNumber makes
 * the number and stores it in the customer. checkCustomerValues rejects values whose line breaks
 * would split the row. buildProgressCustomerCsv lays out the header and one row. The file is then
 * written to the site's folder, uploaded, deleted locally, and its number saved in the shop's
 * customer row. Each failed step goes through fail, which fills the caller's detail and either
 * logs or shows the message.
 */
#include "orders/writers/ProgressCustomerCsv.h"

#include "core/Context.h"
#include "core/Log.h"
#include "core/OrderFile.h"
#include "core/Person.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "orders/writers/OrderUpload.h"
#include "orders/writers/RecordFieldCheck.h"
#include "webdb/TirovanConnection.h"

#include <QFile>
#include <QStringList>
#include <utility>

namespace quorvel {

namespace {

// 34 column names, matched one for one and in this order by the 34 entries of the row in
// buildProgressCustomerCsv; a column added here needs its value at the same place there.
const char kHeader[] = "IDENT,ADDREF,NAME,ADDR1,ADDR2,ADDR3,ADDR4,POSTCODE,EMAIL,PHONE,FAX,VATREG,CONTACT1,COMMENT1,"
                       "DXNUM,NSITE,OFFICE,VAN,BUS,REP,SERVICE,LEVEL,CUSDELY,THEIRID,CONTACT2,COMMENT2,SECTION,"
                       "DEFNOM,COUNTRY,DUNSEL,MINOCHG,MINOCOD,MINOVAL,INVFMT";

// The two placeholders are bound in order: the new account number first, then the customer's web
// id as an order id parameter.
const char kUpdateSql[] = "UPDATE customers SET visionAccount = ? WHERE idCustomer = ?";

// Used on every customer value of the row so that a comma in, say, a company name cannot start a
// new column; the site's settings fields are not passed through it.
QString commasToBlanks(QString text)
{
    return text.replace(QLatin1Char(','), QLatin1Char(' '));
}

// The name part of the file: what the file is about, never a path.
QString fileNamePart(const QString& sitePrefix, const QString& account)
{
    // With prefix "ABC" and account "W123" this gives "ABC_W123"; an empty prefix gives the
    // account alone.
    QString name = sitePrefix.isEmpty() ? account : sitePrefix + QLatin1Char('_') + account;
    // Both kinds of slash are removed, so an account holding "a/b" names the file "ab" in the
    // order folder rather than a file in a subfolder.
    name.remove(QLatin1Char('/'));
    name.remove(QLatin1Char('\\'));
    return name;
}

// A failed step: logged on an unattended run, where a message window would
// hold every site until someone clicked it; shown on a run by hand.
bool fail(Context& ctx, bool silent, const QString& orderFolder, const QString& description, QString* detail)
{
    // The caller's detail gets only the description, not the lines about the folder that the
    // message adds.
    if (detail)
        *detail = description;
    const QString text = QStringLiteral("Problem writing to Progress Server") + kCrLf
                         + QStringLiteral("Check that folder ") + orderFolder + QStringLiteral("/backup exists.")
                         + kCrLf + description;
    if (silent)
        ctx.log.write(ctx.log.stamp() + QLatin1Char(' ') + text);
    else
        ctx.person.showMessage(text);
    // False in both cases, so a caller can end a failed step with return fail(...).
    return false;
}

// A line break in a customer's value would split its row; commas are
// already blanks.
Status checkCustomerValues(const CustomerRecord& c)
{
    // The address is left out of this table because it holds several lines; it is checked line by
    // line below.
    const std::pair<const char*, const QString*> fields[] = {
        {"customer's account", &c.AccountCode},
        {"customer's company name", &c.CompanyName},
        {"customer's name", &c.Name},
        {"customer's postcode", &c.Postcode},
        {"customer's e-mail", &c.Email},
        {"customer's telephone", &c.Telephone},
        {"customer's fax", &c.Fax},
        {"customer's web id", &c.WebCustomerId},
    };
    for (const auto& [field, value] : fields) {
        if (Status s = checkRecordField(QLatin1String(field), *value, kLineBreakChars); !s)
            return s;
    }
    // Only the first four lines are checked because only four reach the row; lines are split on CR
    // LF, so what is left to find is a lone CR or LF inside one line.
    for (int k = 1; k <= 4; ++k) {
        const QString line = GetField(c.Address, k, kCrLf, 0);
        if (Status s = checkRecordField(QStringLiteral("customer's address line %1").arg(k), line, kLineBreakChars); !s)
            return s;
    }
    return Status::success();
}

} // namespace

QString progressAccountNumber(const QString& newCustomerPrefix, const QString& webCustomerId, const QString& pattern)
{
    // The prefix is always kept; only the id part is shaped by the pattern.
    if (pattern.isEmpty() || !isDigitsOnly(webCustomerId))
        return newCustomerPrefix + webCustomerId;
    QString digits = webCustomerId;
    // Leading zeros are dropped so that the pattern alone decides the padding: id "00123" with
    // pattern "00000" gives "00123", with "####" it gives "123".
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    QString formatted;
    qsizetype next = digits.size(); // digits[next - 1] is the next to place, from the right
    qsizetype firstPlaceholder = -1;
    // Walks the pattern right to left so digits are placed from the lowest up; id "1234567" with
    // "##-##" places 7, 6, the dash, 5, 4 and leaves "123" over.
    for (qsizetype i = pattern.size() - 1; i >= 0; --i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            firstPlaceholder = i;
            if (next > 0)
                formatted.prepend(digits[--next]);
            else if (c == QLatin1Char('0'))
                formatted.prepend(QLatin1Char('0'));
        } else {
            formatted.prepend(c);
        }
    }
    // A pattern with no digit in it would give every customer one number.
    if (firstPlaceholder < 0)
        return newCustomerPrefix + webCustomerId;
    // Digits the pattern has no room for go in front of its first placeholder.
    formatted.insert(firstPlaceholder, digits.left(next));
    // Digits are left over only when every placeholder took one, so formatted lines up with the
    // pattern and the insert at firstPlaceholder lands in front of the first placed digit: the
    // example above gives "12345-67".
    return newCustomerPrefix + formatted;
}

QString buildProgressCustomerCsv(const Settings& s, int siteNumber, const CustomerRecord& customer)
{
    // Commas are blanked before the address is split, so each line keeps its own text with blanks
    // where the commas were.
    const QString address = commasToBlanks(customer.Address);
    const auto addressLine = [&address](int k) { return GetField(address, k, kCrLf, 0); };
    const auto site = [siteNumber](const QString& setting) { return siteField(setting, siteNumber); };
    const QString name = commasToBlanks(customer.Name);

    // One entry per header column; the empty QString() entries hold columns with nothing to send,
    // and the customer's name fills both contact columns.
    const QStringList row = {
        commasToBlanks(customer.AccountCode),
        QStringLiteral("0"),
        commasToBlanks(customer.CompanyName.isEmpty() ? customer.Name : customer.CompanyName),
        addressLine(1),
        addressLine(2),
        addressLine(3),
        addressLine(4),
        commasToBlanks(customer.Postcode),
        commasToBlanks(customer.Email),
        commasToBlanks(customer.Telephone),
        commasToBlanks(customer.Fax),
        QString(),
        name,
        QString(),
        QString(),
        site(s.txtSite),
        site(s.txtOffice),
        site(s.txtVAN),
        site(s.txtBus),
        site(s.txtrep),
        site(s.txtService),
        site(s.txtLevel),
        QString(),
        commasToBlanks(customer.WebCustomerId),
        name,
        QString(),
        site(s.txtSection),
        site(s.txtNominal),
        site(s.txtCountry),
        site(s.txtDunning),
        site(s.txtMINOCHG),
        site(s.txtMINOCOD),
        site(s.txtMINOVAL),
        site(s.txtINVFMT),
    };
    // No CR LF follows the row, so the file ends on its last value.
    return QLatin1String(kHeader) + kCrLf + row.join(QLatin1Char(','));
}

bool WriteProgressCustomerCsv(Context& ctx, const SiteValues& site, bool silent, CustomerRecord& customer,
                              TirovanConnection* webDatabase, QString* failureDetail, FtpClient* ftp)
{
    // A customer without a web id has nothing to number, and one with an account keeps it; both
    // count as done.
    if (customer.WebCustomerId.isEmpty() || !customer.AccountCode.isEmpty())
        return true;
    const Settings& s = ctx.settings;
    // The number goes into the caller's customer before any check or upload, so it stays there
    // even when a later step fails.
    customer.AccountCode = progressAccountNumber(site.newCustomerPrefix, customer.WebCustomerId,
                                                 s.txtProgressFormating);
    // Without a Progress server the order document still carries the number.
    if (s.txtFTPAddress2.isEmpty())
        return true;
    // On false nothing is written; failureDetail is passed straight on to serverTakesOrders.
    if (!serverTakesOrders(ctx, ftpServerName(s.txtFTPAddress2), s.txtFtpLogin2, failureDetail))
        return false;

    const QString text = buildProgressCustomerCsv(s, site.siteNumber, customer);
    const QString namePart = fileNamePart(site.sitePrefix, customer.AccountCode);
    const QString folder = site.documentPath;
    const QString fileName = QStringLiteral("cus_") + namePart + QStringLiteral(".csv");
    // Values are checked before anything reaches the disk, so a bad value leaves no file behind.
    if (const Status checked = checkCustomerValues(customer); !checked)
        return fail(ctx, silent, folder, checked.errorText(), failureDetail);
    const Status written = writeOrderFile(folder, fileName, text);
    if (!written)
        return fail(ctx, silent, folder, written.errorText(), failureDetail);

    // The upload logs its own failure, and shows it on a run by hand.
    const OrderUpload upload = uploadOrderFile(ctx, ftp, fileName,
                                               QStringLiteral("upl_") + namePart + QStringLiteral(".csv"),
                                               s.txtFTPAddress2, s.txtFtpLogin2, s.txtFtpPassword2, s.txtFtpPath2,
                                               folder, QStringLiteral("Sending to Progress PCICON server"), silent);
    if (!upload.sent) {
        if (failureDetail)
            *failureDetail = upload.failure;
        return false;
    }

    // The customer is on the server: a local copy that will not go is noted.
    QFile sent(orderFilePath(folder, fileName));
    if (!sent.remove())
        ctx.log.write(ctx.log.stamp() + QStringLiteral(" Cannot delete ") + sent.fileName() + QStringLiteral(": ")
                      + sent.errorString() + QStringLiteral("; the customer file went to ")
                      + ftpServerName(s.txtFTPAddress2) + QStringLiteral(" and the file stays"));
    // With no connection, the upload and the local delete are the last steps and the result is
    // true.
    if (webDatabase) {
        const Status updated = webDatabase->execute(QLatin1String(kUpdateSql),
                                                    {customer.AccountCode, orderIdParameter(customer.WebCustomerId)});
        // A failed update returns false although the customer file is already on the server.
        if (!updated)
            return fail(ctx, silent, folder, updated.errorText(), failureDetail);
    }
    return true;
}

} // namespace quorvel
