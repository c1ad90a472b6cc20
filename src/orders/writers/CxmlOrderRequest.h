#pragma once
// Back office "Tharstern": the order as a cXML OrderRequest document,
// written as "<order id>.XML" into the site's order folder, where the back
// office collects it. Lines go as quantities of single items priced per
// thousand, except those of catalogue "1596", which go as ordered.

#include "core/Status.h"
#include "orders/OrderRecords.h"

#include <QString>

namespace quorvel {

struct Context;
class XmlValues;

// The document for `order`. Every value goes in through `xml` (no encoding
// declared: a parser reads UTF-8), so attribute values are escaped and a
// non-ASCII or control character cannot break it. Fails, naming the line,
// when a line cannot be turned into single items: a pack size of 0, or a
// quantity beyond 32 bits.
Status buildCxmlOrderText(const QString& orderId, int32_t lineCount, const QString& surferAccount,
                          const OrderRecords& order, XmlValues& xml, QString& text);

// Builds the document and writes it as `orderFolder`/<order id>.XML. The
// name carries no site: while Tharstern has not yet taken a file of that
// name (another site's order of the same number), the order waits for a
// later pass instead of overwriting it. False on any failure, with its cause
// in `failureDetail` when given; nothing is logged here: the dispatcher
// reports the order.
bool WriteCxmlOrderFile(Context& ctx, const QString& orderId, int32_t lineCount, const QString& surferAccount,
                        const QString& orderFolder, const OrderRecords& order, QString* failureDetail = nullptr);

} // namespace quorvel
