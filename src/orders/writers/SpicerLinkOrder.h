#pragma once
// SpicerLink order files ("ORIMPORT.0" and two digits): the delivery address
// and the order lines as "\"-ended records, written into the SpicerLink
// import folder and as a copy into the site's order folder.

#include "core/Status.h"
#include "orders/OrderRecords.h"

#include <QString>

namespace quorvel {

struct Context;

// The order text. With chkForceOrderingCompanyAsDeliveryCompany "1" and a
// delivery name, the delivery company first becomes the ordering company
// (in `order`, so later steps see it). With `check`, a value holding a line
// break (which would add a record) fails it, naming the field.
QString buildSpicerLinkText(const Context& ctx, const QString& orderId, int32_t lineCount, OrderRecords& order,
                            Status* check = nullptr);

// "ORIMPORT.0" & the last two characters of the order id as "00".
QString spicerLinkFileName(const QString& orderId);

// Fails while SpicerLink's import folder still holds the file this order
// would write. Orders whose ids end in the same two digits share one file
// name, so that file is another order's that SpicerLink has not taken yet:
// the order waits for a later pass rather than overwrite it.
Status spicerLinkFileTaken(const Context& ctx, const QString& orderId);

// Writes the text into txtSpicersURL and into documentPath/SpicerLink (with
// the backup folder beside it), creating missing folders. On failure the
// result is false and `failure` (when given) gets the file and the system's
// reason; the cause is logged when `silent` (an unattended pass never waits
// on a person) and shown otherwise.
bool SaveSpicerLinkFile(Context& ctx, const QString& text, const QString& orderId, const QString& documentPath,
                        bool silent = false, QString* failure = nullptr);

} // namespace quorvel
