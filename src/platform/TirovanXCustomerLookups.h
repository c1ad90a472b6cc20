#pragma once
// Finding a back-office customer on the platform: by its account number, by
// the platform's customer id, or by the e-mail address of one of its users.
//
// Each look-up empties `billingAddressId` first and fills it with the id of
// the customer's default billing address when it finds one. A call that
// fails (TirovanXCall.h: logged with its path and status, or "no reply" and
// the cause) gives "" and, unless `silent`, the message window shows "Error
// returned identifying tiroX customer", CR LF CR LF and the reply (or the
// cause). A reply that cannot be read (no "data" list, an element that is
// no object) is logged with the call and gives "". Either way `outcome`
// (when given) receives the failure, so that a caller can tell "the
// platform has no such customer" from "the platform could not be asked". A
// success reply whose "data" is null or empty is not a failure: the result
// is "".
//
// Values are percent-encoded in the query.

#include <QString>

namespace quorvel {

struct Context;
struct PlatformOutcome;

// GET /customers?account_number=<account>: the "id" of the first customer.
QString TiroXidCustomerFromAccountNumber(Context& ctx, const QString& baseUrl, const QString& apiKey,
                                         const QString& accountNumber, QString& billingAddressId, bool silent,
                                         PlatformOutcome* outcome = nullptr);

// GET /customers?ids=<id>: the "account_number" of the first customer that
// has one, or "" when none has. A customer with an account number but no
// default billing address still gives its account number (the missing
// address is logged).
QString TiroXAccountNumberFromidCustomer(Context& ctx, const QString& baseUrl, const QString& apiKey,
                                         const QString& webCustomerId, QString& billingAddressId, bool silent,
                                         PlatformOutcome* outcome = nullptr);

// The text that stands for the account of a user who belongs to no customer.
inline constexpr char kUserNotTaggedToCustomer[] = "User not tagged to any Customer";

// GET /users?email=<email>, first user only: its customer's account number
// (through TiroXAccountNumberFromidCustomer, with webCustomerId set to the
// user's "customer_id"), or, when its "customer_id" is null, "User not
// tagged to any Customer" as both the result and webCustomerId.
QString TiroXAccountNumberFromEmail(Context& ctx, const QString& baseUrl, const QString& apiKey, const QString& email,
                                    QString& billingAddressId, QString& webCustomerId, bool silent,
                                    PlatformOutcome* outcome = nullptr);

} // namespace quorvel
