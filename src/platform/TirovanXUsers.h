#pragma once
// A user of a platform customer, created unless one with its e-mail exists.

#include <QString>
#include <cstdint>

namespace quorvel {

struct Context;
struct PlatformOutcome;

struct TirovanXUser {
    QString name;
    QString email;
    QString company;
    QString phone;    // first 20 characters sent
    QString mobile;   // first 20 characters sent, as "cell"
    QString password; // sent without blanks, and only when that is 6 characters or more
    QString roleId;   // sent bare when not empty
};

// Empty e-mail: false, nothing sent. Otherwise GET
// /customers/<id>/users?email=<e-mail>; a user in "data" whose "email" equals
// the e-mail exactly means it exists: `userExisted` true, result true. Else
// `userExisted` false and POST /customers/<id>/users with the user body
// (see tirovanXUserBody); a success reply gives true, any other reply goes
// into `message` and gives false. A refused POST is logged with its path and
// HTTP status; in the log and in `message` the reply shows the password as
// asterisks, and the body is never logged.
//
// A look-up that failed (refused, unanswered, no "data" list, a reply that
// cannot be read) sends nothing and gives false: posting after it could
// make the user twice. Every failure goes into `outcome` (TirovanXCall.h),
// which keeps what it held.
bool ProcessTirovanXUser(Context& ctx, const QString& baseUrl, const QString& apiKey, int32_t webCustomerId,
                         const QString& billingAddressId, const TirovanXUser& user, QString& message, bool& userExisted,
                         PlatformOutcome& outcome);

// "{", then "name", "email", "company", "phone", "cell"; "role_id" bare when
// the role id is not empty; "password" when it qualifies; then
// "default_billing_address" bare when the billing address id is not empty;
// "}". No line breaks. A role or address id that is not a whole number is
// quoted instead, so that it cannot break the body.
QString tirovanXUserBody(const TirovanXUser& user, const QString& billingAddressId);

// The password as it is sent: without blanks, and "" when that leaves fewer
// than 6 characters.
QString sendablePassword(const QString& password);

} // namespace quorvel
