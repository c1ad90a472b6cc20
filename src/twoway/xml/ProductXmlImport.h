#pragma once
// The product files of the XML link (ImportXmlProductFile): every product of
// the file goes to the product import of the site's web database, and the
// main window's product counters, audit trail and error text tell what
// became of each.

#include <QString>

namespace quorvel {

struct Context;
class TirovanConnection;

// Imports the products of the file at `path` over `connection` (open on the
// site's web database). True when the file is done with: every product was
// written, or refused as a product of the shared core catalogue ("already
// exists in a standard tirovan catalogue", counted bad).
//
// False keeps the file for the next cycle: when it cannot be read or is not
// well-formed (reported, no product read), when a value does not fit its
// field (reported; the products before it stay written), or when the
// product import failed for a product (counted bad and reported; the other
// products are still written).
bool ImportXmlProductFile(Context& ctx, TirovanConnection& connection, const QString& path);

// Whether a site's product files can be written: the site's database name
// (`databaseName`) must give the store number (ctx.state.TirovanStoreId).
// When it does not, one line in the log and the error text says so, and
// the caller leaves every product file of the site where it is. The folder
// poller asks once per site and cycle, before the first product file.
bool productFilesWritable(Context& ctx, const QString& databaseName);

} // namespace quorvel
