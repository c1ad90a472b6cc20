/*
 * Sends a customer's extra users one by one to the platform through ProcessTirovanXUser, which
 * records each result in the shared outcome. The loop checks that outcome before each user, so it
 * stops once the platform is down.
 */
#include "twoway/xml/OtherUsersToTiroX.h"

#include "platform/TirovanXUsers.h"

namespace quorvel {

PlatformOutcome SendOtherUsersToTiroX(Context& ctx, const QString& apiEndpoint, const QString& apiKey,
                                      const QList<CustomerRecord>& otherUsers, const QString& restCustomerId,
                                      const QString& billingAddressId, const QString& companyName)
{
    PlatformOutcome outcome;
    for (const CustomerRecord& other : otherUsers) {
        if (outcome.platformDown())
            break;
        // Every space is removed, so an e-mail made only of spaces counts as empty and its user is
        // skipped.
        const QString email = QString(other.Email).remove(QLatin1Char(' '));
        if (email.isEmpty())
            continue;
        bool whole = false;
        // The id is parsed per user, so a bad id is reported only once some user has an e-mail,
        // and only after the earlier users were sent.
        const int32_t customerId = restCustomerId.toInt(&whole);
        if (!whole) {
            outcome.add(PlatformOutcome::failure(
                PlatformFault::Failed,
                QStringLiteral("The web customer id \"%1\" is not a whole number").arg(restCustomerId)));
            return outcome;
        }
        const QString company = other.CompanyName.isEmpty() ? companyName : other.CompanyName;
        const TirovanXUser user{other.Name, email, company, other.Telephone, other.Mobile, other.Password, QString()};
        QString message;
        bool userExisted = false;
        ProcessTirovanXUser(ctx, apiEndpoint, apiKey, customerId, billingAddressId, user, message, userExisted,
                            outcome);
    }
    return outcome;
}

} // namespace quorvel
