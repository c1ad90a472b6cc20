/*
 * Builds a SpicerLink order file's text from the delivery address and the order lines, names the
 * file from the order id, and writes it. buildSpicerLinkText and SaveSpicerLinkFile each work out
 * the same name through spicerLinkFileName. spicerLinkFileTaken checks that name in the import
 * folder before a write, so a file SpicerLink has not yet collected is not overwritten.
 */
#include "orders/writers/SpicerLinkOrder.h"

#include "core/Context.h"
#include "core/Log.h"
#include "core/OrderFile.h"
#include "core/Person.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "orders/writers/RecordFieldCheck.h"

#include <QDir>
#include <QFileInfo>

namespace quorvel {

namespace {

// Each value goes between "=" and the "\" that ends its field. A "\" inside
// it becomes a blank, as SpicerLink has no way to quote one. A line break
// would start a record of its own that SpicerLink reads as a real one, so
// the first value holding one is kept in `bad` and fails the order.
struct SpicerLinkText {
    // Starts as success and keeps the first failing check. `if (bad)` is true only while nothing
    // has failed, so later fields are no longer checked.
    Status bad = Status::success();
    QString text;

    // The check sees the value before its backslashes become blanks. The returned copy is the one
    // that goes into the text.
    QString value(const QString& field, QString v)
    {
        if (bad) {
            Status s = checkRecordField(field, v, kLineBreakChars);
            if (!s)
                bad = std::move(s);
        }
        return v.replace(QLatin1Char('\\'), QLatin1Char(' '));
    }

    // Writes one record such as `CN=value\` followed by CR LF. The field name given to the check
    // is the tag, for example "delivery address field CP".
    void addressRecord(const char* tag, const QString& v)
    {
        const QString field = QStringLiteral("delivery address field ") + QLatin1String(tag);
        text += QLatin1String(tag) + QLatin1Char('=') + value(field, v) + QStringLiteral("\\") + kCrLf;
    }
};

} // namespace

QString buildSpicerLinkText(const Context& ctx, const QString& orderId, int32_t lineCount, OrderRecords& order,
                            Status* check)
{
    // This is a reference, so the company overwrite below changes the caller's order as well as
    // this text.
    CustomerRecord& del = order.delCustomer;
    const bool hasName = !isBlankText(del.Name);
    if (ctx.settings.chkForceOrderingCompanyAsDeliveryCompany == QLatin1String("1") && hasName)
        del.CompanyName = order.ordCustomer.CompanyName;
    const bool hasCompany = !isBlankText(del.CompanyName);
    const QString line1 = del.Address1;
    // Only the first CR LF-separated line of Address2 is used. A value "Unit 4\r\nEstate" gives
    // "Unit 4".
    const QString line2 = del.Address2.section(kCrLf, 0, 0);

    SpicerLinkText t;
    t.text = QStringLiteral("FV=02\\OT=T\\OR=") + t.value(QStringLiteral("order id"), orderId) + QStringLiteral("\\")
             + kCrLf;
    // There are five address slots below the name. The four cases below fill them so that no slot
    // is spent on a part that is absent.
    QString cn, c1, c2, c3, c4;
    if (hasName && !hasCompany) {
        cn = del.Name;
        c1 = line1;
        c2 = line2;
        c3 = del.City;
        c4 = del.County;
    } else if (hasName) {
        cn = del.Name;
        c1 = del.CompanyName;
        c2 = line1;
        c3 = line2;
        c4 = del.City;
    } else if (hasCompany) {
        cn = del.CompanyName;
        c1 = line1;
        c2 = line2;
        c3 = del.City;
        c4 = del.County;
    } else {
        cn = line1;
        c1 = line1;
        c2 = line2;
        c3 = del.City;
        c4 = del.County;
    }
    t.addressRecord("CN", cn);
    t.addressRecord("C1", c1);
    t.addressRecord("C2", c2);
    t.addressRecord("C3", c3);
    t.addressRecord("C4", c4);
    t.addressRecord("CP", del.Postcode);
    // Order lines are read from index 1 to lineCount, matching the LR line number written for
    // each.
    for (int i = 1; i <= lineCount; ++i) {
        const OrderLine& line = order.lines[i];
        // The quantity sent is packs times pack size, computed in 64 bits so a large product
        // cannot overflow. PackSize 12 and QtyOrdered 3 give LQ=36.
        const qint64 quantity = static_cast<qint64>(line.PackSize) * line.QtyOrdered;
        t.text += QStringLiteral("LP=") + t.value(QStringLiteral("product code of line %1").arg(i), line.ProductCode)
                  + QStringLiteral("\\LQ=") + QString::number(quantity) + QStringLiteral("\\LR=") + QString::number(i)
                  + QStringLiteral("\\") + kCrLf;
    }
    t.text += QStringLiteral("FM=END\\");
    // The check result is handed back only when asked for. The text is returned either way, even
    // when a field failed.
    if (check)
        *check = t.bad;
    return t.text;
}

QString spicerLinkFileName(const QString& orderId)
{
    // Only the last two characters of the id are kept. "A1234" gives "34" and the name
    // "ORIMPORT.034". A one-character id "5" parses as 5 and is padded to "05". A non-numeric tail
    // such as "AB" stays as it is.
    QString lastTwo = orderId.right(2);
    bool numeric = false;
    const int n = lastTwo.toInt(&numeric);
    if (numeric && n >= 0)
        lastTwo = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    return QStringLiteral("ORIMPORT.0") + lastTwo;
}

Status spicerLinkFileTaken(const Context& ctx, const QString& orderId)
{
    const QString name = spicerLinkFileName(orderId);
    // The file only has to exist under the same name to count as taken. Its content and age are
    // not looked at.
    if (!QFileInfo::exists(orderFilePath(ctx.settings.txtSpicersURL, name)))
        return Status::success();
    return Status::failure(QStringLiteral("SpicerLink has not yet taken %1 from %2; the order waits for the next pass")
                               .arg(name, normalizeSeparators(ctx.settings.txtSpicersURL)));
}

bool SaveSpicerLinkFile(Context& ctx, const QString& text, const QString& orderId, const QString& documentPath,
                        bool silent, QString* failure)
{
    const QString name = spicerLinkFileName(orderId);
    const QString importFolder = ctx.settings.txtSpicersURL;
    const QString copyFolder = orderFilePath(documentPath, QStringLiteral("SpicerLink"));
    // A missing import folder is created before the write. Creating the backup path also gives the
    // copy folder above it.
    if (!QDir(normalizeSeparators(importFolder)).exists())
        CreateFolderPath(ctx, importFolder);
    const QString backup = orderFilePath(copyFolder, QStringLiteral("backup"));
    if (!QDir(backup).exists())
        CreateFolderPath(ctx, backup);
    // The copy is written only after the import file succeeds, so a failed import leaves no copy
    // behind.
    Status s = writeOrderFile(importFolder, name, text);
    if (s)
        s = writeOrderFile(copyFolder, name, text);
    if (!s) {
        if (failure)
            *failure = s.errorText();
        if (silent)
            ctx.log.write(ctx.log.stamp() + QStringLiteral(" SpicerLink order file not written: ") + s.errorText());
        else
            ctx.person.showMessage(s.errorText());
        return false;
    }
    return true;
}

} // namespace quorvel
