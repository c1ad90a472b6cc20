/*
 * Sends each further user of one back-office customer to the platform, one ProcessTirovanXUser
 * call per user that has an e-mail address.
 */
#include "twoway/OtherUsersToTiroX.h"

#include "platform/TirovanXUsers.h"

namespace quorvel {

Status SendOtherUsersToTiroX(Context& ctx, const QString& apiEndpoint, const QString& apiKey,
                             const QList<CustomerRecord>& otherUsers, const QString& restCustomerId,
                             const QString& billingAddressId, const QString& companyName)
{
    for (const CustomerRecord& other : otherUsers) {
        const QString email = QString(other.Email).remove(QLatin1Char(' '));
        if (email.isEmpty())
            continue;
        bool whole = false;
        // The id is parsed only once a user is to be sent, so a bad id with no users, or only
        // blank addresses, still succeeds; an id such as "12a" fails at the first real user.
        const int32_t customerId = restCustomerId.toInt(&whole);
        if (!whole)
            return Status::failure(
                QStringLiteral("The web customer id \"%1\" is not a whole number").arg(restCustomerId));
        const QString company = other.CompanyName.isEmpty() ? companyName : other.CompanyName;
        const TirovanXUser user{other.Name,   email,          company, other.Telephone,
                                other.Mobile, other.Password, QString()};
        QString message;
        bool userExisted = false;
        // message and userExisted are filled on each call but dropped, so a refused user does not
        // stop the ones after it.
        ProcessTirovanXUser(ctx, apiEndpoint, apiKey, customerId, billingAddressId, user, message, userExisted);
    }
    return Status::success();
}

} // namespace quorvel
