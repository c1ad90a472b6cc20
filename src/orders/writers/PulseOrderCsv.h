#pragma once
// The two Pulse order layouts. The interface layout (WriteCsvOrderFile): a
// head record, fixed-width address records, one record per line and a
// closing total. The "PULSE ORDER" layout (WritePulseOrderCsv): one value per
// record, then one comma-separated record per line. Both are written in one
// piece, Windows-1252, CR LF after every record. A value that would change
// the structure of its record (a line break anywhere, a comma where other
// fields follow) is not written: the order fails, naming the field.

#include "orders/OrderRecords.h"

#include <QString>

namespace quorvel {

struct Context;

// Appends piece, then CR LF when `newLine`, to `text` in place: the writers
// add record after record to one text, so a long order costs its length,
// never a copy of everything before each record.
void AppendCsvText(QString& text, const QString& piece, bool newLine);

// The interface layout's text and its file name (reference & ".csv").
QString buildCsvOrderText(const Context& ctx, const QString& orderId, int32_t lineCount, double totalLineNet,
                          const QString& sitePrefix, const QString& surferAccount, const OrderRecords& order,
                          QString* fileName = nullptr);

// Writes the interface layout into `documentPath` (the site's own order
// folder). False on any error, with nothing logged here; `failure` (when
// given) holds the cause: a value the layout cannot hold, an order id that
// is no file name, or the file's path with the system's reason.
bool WriteCsvOrderFile(Context& ctx, const QString& orderId, int32_t lineCount, double& totalLineNet,
                       const QString& sitePrefix, const QString& surferAccount, const QString& documentPath,
                       OrderRecords& order, QString* failure = nullptr);

// The "PULSE ORDER" text. `totalLineNet` is first recomputed from the lines
// (each unit price rounded to two decimals times its quantity).
QString buildPulseOrderText(const QString& orderId, int32_t lineCount, double& totalLineNet,
                            const QString& surferAccount, const OrderRecords& order);

// Writes the "PULSE ORDER" layout as `orderFolder`/<order id>.csv, failing
// as WriteCsvOrderFile does.
bool WritePulseOrderCsv(Context& ctx, const QString& orderId, int32_t lineCount, double& totalLineNet,
                        const QString& surferAccount, const QString& orderFolder, OrderRecords& order,
                        QString* failure = nullptr);

} // namespace quorvel
