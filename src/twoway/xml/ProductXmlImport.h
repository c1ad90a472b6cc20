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
// written, refused as a product of the shared core catalogue ("already
// exists in a standard tirovan catalogue", counted bad), or refused for its
// data by the program's rules or the web database (a value too long for its
// column, out of range, a tax code the VAT table has not: counted bad, the
// import's log line naming it and the reason in the error text); the same
// data would be refused again.
//
// False keeps the file for the next cycle: when it cannot be read or is not
// well-formed (reported, no product read), when a value does not fit its
// field (reported; the products before it stay written), or when the
// product import failed for a product for any other reason, a look-up that
// failed included (counted bad and reported; the other products are still
// written).
bool ImportXmlProductFile(Context& ctx, TirovanConnection& connection, const QString& path);

// Whether a site's product files can be written: the site's database name
// (`databaseName`) must give the store number (ctx.state.TirovanStoreId).
// When it does not, one line in the log and the error text says so, and
// the caller leaves every product file of the site where it is. The folder
// poller asks once per site and cycle, before the first product file.
bool productFilesWritable(Context& ctx, const QString& databaseName);

} // namespace quorvel
