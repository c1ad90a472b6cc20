#pragma once
// The further users a back-office customer names, created under its platform
// customer (`SendOtherUsersToTiroX`): the REST twin of the web database's
// InsertXmlOtherUsers. A user whose e-mail address the platform already
// knows is left as it is.

#include "platform/CustomerRecord.h"
#include "platform/TirovanXCall.h"

#include <QList>
#include <QString>

namespace quorvel {

struct Context;

// For each user, in order, whose Email is not empty once its blanks are
// removed: ProcessTirovanXUser under `restCustomerId` with the customer's
// default billing address, the user's Name, Email without blanks,
// CompanyName (the customer's `companyName` when the user has none),
// Telephone, Mobile and Password.
//
// Returns what became of the calls (TirovanXCall.h): each user's failure,
// with the users after it still sent unless the platform is down. A user
// to be sent under a `restCustomerId` that is not a whole number is a
// failure of the program's own (Failed), with the users before it sent.
[[nodiscard]] PlatformOutcome SendOtherUsersToTiroX(Context& ctx, const QString& apiEndpoint, const QString& apiKey,
                                                    const QList<CustomerRecord>& otherUsers,
                                                    const QString& restCustomerId, const QString& billingAddressId,
                                                    const QString& companyName);

} // namespace quorvel
