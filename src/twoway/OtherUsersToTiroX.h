#pragma once
// The further users a back-office customer names, created under its platform
// customer (`SendOtherUsersToTiroX`): the REST twin of the web database's
// InsertXmlOtherUsers. A user whose e-mail address the platform already
// knows is left as it is.

#include "core/Status.h"
#include "platform/CustomerRecord.h"

#include <QList>
#include <QString>

namespace quorvel {

struct Context;

// For each user, in order, whose Email is not empty once its blanks are
// removed: ProcessTirovanXUser under `restCustomerId` with the customer's
// default billing address, the user's Name, Email without blanks,
// CompanyName (the customer's `companyName` when the user has none),
// Telephone, Mobile and Password. What each call gives is not looked at:
// ProcessTirovanXUser logs its own refusals.
//
// Fails, with the users before it sent, when a user is to be sent and
// `restCustomerId` is not a whole number.
Status SendOtherUsersToTiroX(Context& ctx, const QString& apiEndpoint, const QString& apiKey,
    const QList<CustomerRecord>& otherUsers, const QString& restCustomerId, const QString& billingAddressId,
    const QString& companyName);

} // namespace quorvel
