#pragma once
// A back-office customer pushed to the platform (`InsertTirovanXCustomer`),
// the REST counterpart of the web database's customer writer: the customer
// is found by its account number, else by the e-mail address of one of its
// users, then updated, or created with its main address and first user.

#include "platform/CustomerRecord.h"
#include "platform/TirovanXCall.h"

#include <QString>

#include <functional>

namespace quorvel {

struct Context;

// Opens the web database connection again after the push found it lost; the
// caller that holds the connection hands in one that calls openTirovan with
// the configured database and the silent flag. Empty: nothing to reopen.
using ReopenWebDatabase = std::function<void(bool silent)>;

// Pushes `customer` and returns its platform customer id, or "" when nothing
// was pushed. In order:
//  1. The customer is looked up by AccountCode
//     (TiroXidCustomerFromAccountNumber), else by the first address of Email
//     (the part before any ";", TiroXAccountNumberFromEmail, which may give
//     the id of the customer that user belongs to). A blank account or
//     e-mail is not looked up.
//  2. A look-up the platform did not answer stops the push: nothing is sent,
//     `message` says so and the log gets it.
//  3. When the e-mail belongs to a customer with an account number (or to no
//     customer), nothing is sent: `message` gets the conflict text ("The
//     email address: ... already exists for back office account: ...") and
//     the log gets AccountCode, " - " and that text.
//  4. Found: PUT /customers/<id>?asd with "company", "phone", "fax" (20
//     characters each), "credit_account" (unless `dontUpdatePaymethod` is
//     not "0") and the tax object. Then, when `onlyCreateAddresses` is "0",
//     the address (split from Address, see tirovanXAddressPieces) goes
//     through ProcessTirovanXAddress with `addressCode` as its code, matched
//     by title when `addressCode` is empty. A customer found by its account
//     then gets its first user (as in 5) when the platform knows no user
//     with its first e-mail address (GET /users?email=): a push that failed
//     after the create is completed by the next one.
//  5. Not found: POST /customers?asd with the customer and its address as
//     the billing default; once created, its first user (Name, the first
//     e-mail, the password when it is 6 characters or more without blanks)
//     through ProcessTirovanXUser. `billingAddressId` receives the new
//     customer's default billing address id.
//  6. For each DeliveryAddressRefs entry after the first,
//     populateTirovanXDeliveryAddreses.
//  7. On the create road, when the password qualifies, `newUsers` gets an
//     entry with Name, the whole Email and Password (it is emptied first).
// A blank CountryCode takes the setting txtPulseDefaultCountryCode and is
// normalised ("UK" as "GB") in `customer` itself. Data values are
// percent-encoded in paths and queries; the newsletter setting is not used
// here. A failure inside the push itself (a platform customer id that is no
// whole number) is reported as reportTirovanXCustomerFailure says, and the
// result is "".
//
// `outcome` receives what became of every call (TirovanXCall.h): a failed
// look-up, the e-mail conflict (Refused) and a refused create give "" with
// the failure in it; a customer that exists or was created gives its id
// also when a later call (the update, the address, the first user) failed.
// Once the platform is down nothing more is sent.
QString InsertTirovanXCustomer(Context& ctx, const QString& baseUrl, const QString& apiKey, CustomerRecord& customer,
                               bool silent, QString& message, const QString& onlyCreateAddresses,
                               const QString& dontUpdatePaymethod, const QString& dontUpdateNewsletter,
                               NewWebUserList& newUsers, QString& billingAddressId, const QString& addressCode,
                               bool useAddressFields, PlatformOutcome& outcome,
                               const ReopenWebDatabase& reopenWebDatabase = {});

// POST /customers?asd with `body`: the "id" of the reply's "customer"
// object, with `billingAddressId` set from its default billing address; ""
// when the reply has no customer. A refused call is logged with its status
// and, unless `silent`, shown ("Error returned creating tiroX customer", the
// reply); result "". A reply that cannot be read is logged with the body.
// Every failure, a reply without its customer too, goes into `outcome`.
QString CreateTirovanXCustomer(Context& ctx, const QString& baseUrl, const QString& apiKey, const QString& body,
                               QString& billingAddressId, bool silent, PlatformOutcome& outcome);

// PUT /customers/<id>?asd with `body`; the reply as it came (a refused one
// is logged with its status, and goes into `outcome`).
QString UpdateTirovanXCustomer(Context& ctx, const QString& baseUrl, const QString& apiKey, const QString& body,
                               const QString& webCustomerId, bool silent, PlatformOutcome& outcome);

// Where the customer's address goes on the platform.
struct TirovanXAddressPieces {
    QString title; // AddressDescription, else Postcode, else "Default" (blank counts as none)
    QString line1;
    QString line2;
    QString city;
    QString state;
};

// With `useAddressFields`: Address1, Address2, City, County. Otherwise from
// the first four CR LF lines f1..f4 of Address: line 1 = f1; line 2 = f2 and
// city = f3 when both are not blank, else line 2 empty and city = f2 (f3
// when f2 is blank); state = f4.
TirovanXAddressPieces tirovanXAddressPieces(const CustomerRecord& customer, bool useAddressFields);

// How a push that failed part way is reported. A failure described as
// "MySQL server has gone away" (any case) gives `message` "Quorvel lost its
// connection the to Tirovan MySQL server whilst processing Back Office
// Account Ref: " and the account, and reopens the web database; any other
// gives "Error occurred with customer update to web site.", CR LF, "Back
// Office Account Ref: " and the account, CR LF, the tracking marker, CR LF and
// the description. The message is logged, then the common reporter runs in
// silent mode.
void reportTirovanXCustomerFailure(Context& ctx, const QString& accountCode, const QString& tracking,
                                   const QString& description, bool silent, const ReopenWebDatabase& reopenWebDatabase,
                                   QString& message);

} // namespace quorvel
