/*
 * Imports one XML product file into a site's web database and records what became of each product.
 * ImportXmlProductFile skips the file when the server is already marked down, then reads and
 * parses it through ProductXmlFile. It then feeds each record to a ProductFileImport, whose lambda
 * receives each product with its outcome and updates the counters, error text or audit trail. When
 * the import stops because the database failed, the server is marked down in
 * ctx.state.deadServers, so the pass's later files return at that check. productFilesWritable is a
 * separate gate on the store number taken from the database name.
 */
#include "twoway/xml/ProductXmlImport.h"

#include "core/AppState.h"
#include "core/Context.h"
#include "core/DeadServers.h"
#include "core/ErrorReporter.h"
#include "core/Log.h"
#include "core/Person.h"
#include "core/PlatformConfig.h"
#include "core/TextHelpers.h"
#include "twoway/xml/ProductXmlFile.h"
#include "webdb/ProductFileImport.h"
#include "webdb/ProductImport.h"
#include "webdb/TirovanConnection.h"
#include "webdb/TirovanStoreId.h"

#include <QFile>

namespace quorvel {

namespace {

// Used both when the file cannot be opened (with QFile's error string) and when ProductXmlFile
// refuses its content (with the loader's reason).
void reportUnreadable(Context& ctx, const QString& path, const QString& reason)
{
    const QString text = QStringLiteral("You have error opening the xml contract prices file - ") + path;
    ctx.state.ErrorText += kCrLf + text + kCrLf + kCrLf + reason;
    ctx.log.write(text + kCrLf + kCrLf + reason);
}

void reportStopped(Context& ctx, const QString& path, const QString& productCode, const QString& reason)
{
    const QString text = QStringLiteral("Error in the xml product import of ") + path + kCrLf + productCode + kCrLf
                         + reason;
    ctx.state.ErrorText += kCrLf + kCrLf + text;
    ctx.log.write(text);
}

void countProduct(Context& ctx, bool good)
{
    Counters& c = ctx.state.counters;
    // The conditional picks which counter to increment, and the window's counters are refreshed
    // after each product.
    ++(good ? c.ProductsGoodCount : c.ProductsBadCount);
    ctx.person.showCounters(c);
}

} // namespace

bool productFilesWritable(Context& ctx, const QString& databaseName)
{
    const Status s = checkTirovanStoreId(ctx.state.TirovanStoreId, databaseName);
    // Only a failing Status is reported: the stamped line goes to the log and the error text, and
    // the caller gets false.
    if (s)
        return true;
    const QString text = QStringLiteral(" XML product files not imported: ") + s.errorText();
    logStamped(ctx, text);
    ctx.state.ErrorText += kCrLf + ctx.log.stamp() + text;
    return false;
}

bool ImportXmlProductFile(Context& ctx, TirovanConnection& connection, const QString& path)
{
    // After the web database failed, the pass sends it nothing more: the
    // file waits, and the pass's last lines say how many did.
    const QString server = QStringLiteral("web database ") + connection.databaseName();
    DeadServers& dead = ctx.state.deadServers;
    if (dead.isDown(server)) {
        // The file is counted as waiting against that server and left in place by returning false.
        dead.countWaiting(server, QStringLiteral("product files"));
        return false;
    }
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

    // allWritten turns false only for a product worth retrying; reported counts the outcomes the
    // lambda received, so products never reported also keep the file.
    bool allWritten = true;
    int reported = 0;
    ProductFileImport import(ctx, connection, [&](const ProductImportRecord& product, const ProductOutcome& outcome) {
        ++reported;
        const QString& code = product.ProductCode;
        // A standard-catalogue product is counted bad but leaves allWritten unchanged, since
        // retrying would give the same refusal.
        if (outcome.result == kStandardCatalogue) {
            const QString text = QStringLiteral("Product Code: ") + code
                                 + QStringLiteral(" already exists in a standard tirovan catalogue");
            ctx.log.write(text);
            countProduct(ctx, false);
            ctx.state.ErrorText += kCrLf + kCrLf + text;
        } else if (outcome.result.isEmpty() && outcome.dataRefused) {
            // What the shop or the program's rules refused for its data would
            // be refused again: the product counts bad with its reason (the
            // import logged it, naming the product) and the file goes on.
            countProduct(ctx, false);
            ctx.state.ErrorText += kCrLf + ctx.log.stamp() + QStringLiteral(" - Product Code: ") + code
                                   + QStringLiteral(" refused for its data, from ") + path + kCrLf + outcome.failure;
        } else if (outcome.result.isEmpty()) {
            // The import logged why; the file stays so the product is tried again.
            allWritten = false;
            countProduct(ctx, false);
            ctx.state.ErrorText += kCrLf + ctx.log.stamp() + QStringLiteral(" - Product Code: ") + code
                                   + QStringLiteral(" not imported from ") + path + kCrLf + outcome.failure;
        } else {
            countProduct(ctx, true);
            ctx.state.AuditTrailText += kCrLf + QStringLiteral("Product: ") + code + QStringLiteral(" updated");
        }
    });
    for (int i = 0; i < products.productCount(); ++i) {
        ProductImportRecord product;
        // reportStopped runs only when finish succeeds; when it fails, the read error is not
        // reported here.
        if (Status s = products.read(i, product); !s) {
            // The products before it are written first.
            if (import.finish())
                reportStopped(ctx, path, product.ProductCode, s.errorText());
            break;
        }
        // When add fails, the loop ends and the remaining products go unreported, so reported
        // stays below productCount and the file is kept.
        if (!import.add(product))
            break;
    }
    // The file is done only when every product was reported and none asked for a retry. For
    // example, with 10 products of which 9 were reported and allWritten still true, this returns
    // false and the file waits.
    if (import.finish() || import.stopped().ok())
        return allWritten && reported == products.productCount();

    // The web database itself failed: one line for the file, which stays.
    const QString why = maskEncryptionKey(import.stopped().errorText(), ctx.platform.GdprEncryptionKey);
    // The count is the products without an outcome: with 40 in the file and 25 reported, the line
    // says 15 wait.
    const QString text = QStringLiteral(" XML product file ") + path + QStringLiteral(" stopped: the ") + server
                         + QStringLiteral(" failed (") + why + QStringLiteral("); its ")
                         + QString::number(products.productCount() - reported)
                         + QStringLiteral(" products not yet written wait for the next cycle");
    logStamped(ctx, text);
    ctx.state.ErrorText += kCrLf + ctx.log.stamp() + text;
    // Marking the server down makes every later call of this pass for it return at the isDown
    // check.
    dead.markDown(server, why);
    return false;
}

} // namespace quorvel
