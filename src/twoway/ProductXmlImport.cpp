/*
 * Reads an XML file of products and writes each product to the web database through
 * UpdateTirovanProduct, counting it good or bad and adding to the pass's error text or audit
 * trail. productFilesWritable checks the pass's store id against a database before any file is
 * imported.
 */
#include "twoway/ProductXmlImport.h"

#include "core/AppState.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Log.h"
#include "core/Person.h"
#include "core/TextHelpers.h"
#include "twoway/ProductXmlFile.h"
#include "webdb/ProductImport.h"
#include "webdb/TirovanStoreId.h"

#include <QFile>

namespace quorvel {

namespace {

// Used both when the file cannot be opened and when its contents cannot be loaded; the error text
// and the log get the same message and reason.
void reportUnreadable(Context& ctx, const QString& path, const QString& reason)
{
    const QString text = QStringLiteral("You have error opening the xml contract prices file - ") + path;
    ctx.state.ErrorText += kCrLf + text + kCrLf + kCrLf + reason;
    ctx.log.write(text + kCrLf + kCrLf + reason);
}

void reportStopped(Context& ctx, const QString& path, const QString& productCode, const QString& reason)
{
    const QString text = QStringLiteral("Error in the xml product import of ") + path + kCrLf + productCode +
                         kCrLf + reason;
    ctx.state.ErrorText += kCrLf + kCrLf + text;
    ctx.log.write(text);
}

void countProduct(Context& ctx, bool good)
{
    Counters& c = ctx.state.counters;
    // One of the two counters goes up, and the person sees the new totals after every product.
    ++(good ? c.ProductsGoodCount : c.ProductsBadCount);
    ctx.person.showCounters(c);
}

} // namespace

bool productFilesWritable(Context& ctx, const QString& databaseName)
{
    // A Status converts to true on success, so a store id that passes the check returns at once.
    const Status s = checkTirovanStoreId(ctx.state.TirovanStoreId, databaseName);
    if (s)
        return true;
    const QString text = QStringLiteral(" XML product files not imported: ") + s.errorText();
    logStamped(ctx, text);
    ctx.state.ErrorText += kCrLf + ctx.log.stamp() + text;
    return false;
}

// Returns false when the file cannot be opened or loaded, when a record cannot be read, or when
// any product's import returns an empty result. A product already in a standard catalogue is
// counted bad but leaves the result true.
bool ImportXmlProductFile(Context& ctx, TirovanConnection& connection, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reportUnreadable(ctx, path, file.errorString());
        return false;
    }
    ProductXmlFile products;
    QString reason;
    if (!products.load(file.readAll(), reason)) {
        reportUnreadable(ctx, path, reason);
        return false;
    }
    file.close();

    bool allWritten = true;
    for (int i = 0; i < products.productCount(); ++i) {
        ProductImportRecord product;
        // An unreadable record ends the whole file at once. Products before it stay written and
        // counted.
        if (Status s = products.read(i, product); !s) {
            reportStopped(ctx, path, product.ProductCode, s.errorText());
            return false;
        }
        const QString code = product.ProductCode;
        QString failure;
        const QString result
            = UpdateTirovanProduct(ctx, connection, product, ProductImportOptions {}, &failure);
        // Does not clear allWritten, so such products alone never make the file's result false.
        if (result == kStandardCatalogue) {
            const QString text = QStringLiteral("Product Code: ") + code +
                                 QStringLiteral(" already exists in a standard tirovan catalogue");
            ctx.log.write(text);
            countProduct(ctx, false);
            ctx.state.ErrorText += kCrLf + kCrLf + text;
        } else if (result.isEmpty()) {
            // The import logged why; the file stays so the product is tried again.
            allWritten = false;
            countProduct(ctx, false);
            ctx.state.ErrorText += kCrLf + ctx.log.stamp() + QStringLiteral(" - Product Code: ") + code +
                                   QStringLiteral(" not imported from ") + path + kCrLf + failure;
        } else {
            countProduct(ctx, true);
            ctx.state.AuditTrailText
                += kCrLf + QStringLiteral("Product: ") + code + QStringLiteral(" updated");
        }
    }
    return allWritten;
}

} // namespace quorvel
