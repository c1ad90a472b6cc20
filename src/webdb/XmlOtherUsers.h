#pragma once
// The further users a back-office customer names, added to its web customer
// (`InsertXmlOtherUsers`). A user is known by e-mail address: one the shop
// already has, for any customer and in any letter case, is left as it is,
// except that a user of this customer that an earlier run left without its
// settings row (it stopped between the two inserts) gets that row.

#include "core/Status.h"
#include "platform/CustomerRecord.h"

#include <QList>
#include <QString>

namespace quorvel {

class TirovanConnection;

// For each user, in order, whose Email is not empty once its blanks are
// removed and not yet in customers_users: a customers_users row under web
// customer `webCustomerId` and a customers_settings row for it (ordering
// allowed, not an administrator). The row holds the first word of Name as
// the name and words 2 to 4 as the last name, the e-mail without blanks,
// the password, phone, fax and mobile, the user's company (the customer's
// `companyName` when it has none), the customer type (2 when
// `defaultPaymentMethod` is "Account" in any case, else 1), gender (1 "M",
// 2 "F", else 0), newsletter (-1 when ReceiveNewsletter is 1, else 0) and
// the customer's addresses: `webAddressId` as the invoice address and
// `webDeliveryAddressId` as the delivery address; when that is empty it is
// set to `webAddressId` for this and every later user. Texts are stored as
// the shop stores them ("'" as "&#39;"). A user the shop's database refuses
// for its data is passed over and the users after it are still added; the
// result then names each (RefusedRows). Any other failure ends the list,
// with the users added before it kept.
Status InsertXmlOtherUsers(TirovanConnection& connection, const QList<CustomerRecord>& otherUsers,
                           const QString& webCustomerId, const QString& defaultPaymentMethod,
                           QString& webDeliveryAddressId, const QString& webAddressId, const QString& companyName);

} // namespace quorvel
