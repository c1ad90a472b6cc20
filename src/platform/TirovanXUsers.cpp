/*
 * Adds a user to a platform customer. ProcessTirovanXUser asks GET /customers/<id>/users?email=
 * through userExists and posts a new user only when no user there has exactly that e-mail; the
 * body comes from tirovanXUserBody. sendablePassword decides whether a password goes into the body
 * and what is masked in a returned error. A failed check or post goes into outcome and gives
 * false; an existing user gives true with userExisted set.
 */
#include "platform/TirovanXUsers.h"

#include "platform/JsonMembers.h"
#include "platform/JsonText.h"
#include "platform/OstrelRequest.h"
#include "platform/TirovanXCall.h"
#include "platform/TirovanXReporting.h"

#include <QRegularExpression>
#include <QStringList>

namespace quorvel {

namespace {

// An id written bare, as the platform expects, when it is a whole number.
QString idMember(const QString& name, const QString& id)
{
    // Optional minus and digits only: "42" and "-7" go bare, while "42a" or "" go quoted.
    static const QRegularExpression wholeNumber(QStringLiteral("^-?[0-9]+$"));
    return JSONifyString(name, id, wholeNumber.match(id).hasMatch());
}

// Whether the customer has a user with `email`. Throws JsonReadFailure when
// the reply cannot be read; a failed call goes into `outcome`.
bool userExists(Context& ctx, const QString& baseUrl, const QString& apiKey, const QString& usersPath,
                const QString& email, PlatformOutcome& outcome)
{
    const QString path = usersPath + QStringLiteral("?email=") + encodeUrlValue(email);
    const TirovanXReply reply = callTirovanX(ctx, QStringLiteral("GET"), baseUrl, path, apiKey);
    if (!reply.ok()) {
        // Assigned rather than added, since the caller hands in a fresh outcome for this one
        // check.
        outcome = reply.outcome;
        return false;
    }
    const JsonValue parsed = readWholeReply(reply.text);
    const JsonValue* data = memberList(parsed, "data");
    if (!data)
        throw JsonReadFailure{QStringLiteral("The reply to %1 has no \"data\" list").arg(path)};
    for (int i = 1; i <= data->count(); ++i) {
        if (memberText(objectAt(*data, i), "email") == email)
            return true;
    }
    return false;
}

} // namespace

QString sendablePassword(const QString& password)
{
    QString compact = password;
    compact.remove(QLatin1Char(' '));
    // Blanks are removed before counting, and the compacted text is what gets sent: "ab cd ef"
    // gives "abcdef", while "abc de" (5 left) gives "".
    return compact.size() >= 6 ? compact : QString();
}

QString tirovanXUserBody(const TirovanXUser& user, const QString& billingAddressId)
{
    QStringList members = {
        JSONifyString(QStringLiteral("name"), user.name, false),
        JSONifyString(QStringLiteral("email"), user.email, false),
        JSONifyString(QStringLiteral("company"), user.company, false),
        JSONifyString(QStringLiteral("phone"), user.phone.left(20), false),
        JSONifyString(QStringLiteral("cell"), user.mobile.left(20), false),
    };
    // role_id and default_billing_address are added only when present, so an empty one is never
    // sent.
    if (!user.roleId.isEmpty())
        members << idMember(QStringLiteral("role_id"), user.roleId);
    const QString password = sendablePassword(user.password);
    if (!password.isEmpty())
        members << JSONifyString(QStringLiteral("password"), password, false);
    if (!billingAddressId.isEmpty())
        members << idMember(QStringLiteral("default_billing_address"), billingAddressId);
    return QStringLiteral("{") + members.join(QLatin1Char(',')) + QStringLiteral("}");
}

bool ProcessTirovanXUser(Context& ctx, const QString& baseUrl, const QString& apiKey, int32_t webCustomerId,
                         const QString& billingAddressId, const TirovanXUser& user, QString& message, bool& userExisted,
                         PlatformOutcome& outcome)
{
    // A user with no e-mail can be neither checked nor created: the result is false and outcome is
    // left untouched.
    if (user.email.isEmpty())
        return false;
    const QString usersPath = QStringLiteral("/customers/%1/users").arg(webCustomerId);
    try {
        PlatformOutcome lookup;
        const bool exists = userExists(ctx, baseUrl, apiKey, usersPath, user.email, lookup);
        if (!lookup.ok()) {
            outcome.add(lookup);
            return false;
        }
        // An existing user is left as it is: nothing is posted, so its details and password are
        // not changed.
        if (exists) {
            userExisted = true;
            return true;
        }
    } catch (const JsonReadFailure& f) {
        const QString context = QStringLiteral("Error looking up the users of web customer %1").arg(webCustomerId);
        reportTirovanXError(ctx, QStringLiteral("modOstrel_ProcessTirovanXUser"), context, f.description);
        outcome.add(PlatformOutcome::failure(PlatformFault::Failed, context + QStringLiteral(": ") + f.description));
        return false;
    }
    userExisted = false;
    const QString password = sendablePassword(user.password);
    const TirovanXReply reply = callTirovanX(ctx, QStringLiteral("POST"), baseUrl, usersPath, apiKey,
                                             tirovanXUserBody(user, billingAddressId), password);
    if (reply.ok())
        return true;
    outcome.add(reply.outcome);
    // The reply text, or the outcome's reason when the reply is empty, becomes message with the
    // sent password masked.
    message = maskSecret(reply.text.isEmpty() ? reply.outcome.reason : reply.text, password);
    return false;
}

} // namespace quorvel
