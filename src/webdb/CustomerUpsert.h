#pragma once
// Writes one back-office customer into the web database of the site being
// processed, over the shared connection (opened by openTirovan for the
// site): the customer row, its default (invoice) address, one web user per
// e-mail address and the main user's settings row. Called once per customer
// by the customer imports of the 2-way links.
//
// A customer whose back-office account is blank is refused before any
// statement: a blank account would find whichever web customer has none.
//
// Finding the web customer:
//  - by the back-office account (customers.VisionAccount). A row whose
//    idUser or idAddress is still NULL was left half written by an earlier
//    run that stopped; it is completed (its missing default address, users,
//    settings and links are written) and never created a second time.
//  - for an account not yet on the web, by the first e-mail address among
//    the main addresses of the customers that have users (any case); such a
//    customer, whose account is blank, is adopted: updated and linked to
//    this account. A customer without an e-mail address is never matched
//    this way.
// Before anything is written, every e-mail address of the customer is
// looked for among the main addresses and the users of all web customers
// (any case): when one belongs to a customer of another back-office account
// the customer is refused, on the creating and the updating road alike:
// nothing is written, the result is "" and `message` says which account
// holds the address.
//
// An existing customer is updated (names, company, phones, gender, active,
// and, each only when its flag is "0", type, newsletter and EnforcePONumber;
// its users' type with the type; its default address unless
// onlyCreateAddresses); each e-mail address that no web user has yet gets a
// new user, and the first one, when new, a settings row. A new customer gets
// a default address (description, the invoice address lines, the account in
// idOP, "0" in BackOfficeAccount), one user per e-mail address that no web
// user has yet (password: the record's, or the account when blank) and the
// first user's settings. An address that a user of a web customer without
// an account has already stays that user's alone.
//
// Every value is bound. Free texts are stored with "'" as "&#39;", as the
// shop keeps them; the account and the country code as they stand. There is
// no transaction: what ran before a failure stays, and the next run
// completes it (see above).

#include "core/Status.h"
#include "platform/CustomerRecord.h"
#include "webdb/WebDbStatements.h"

#include <QList>
#include <QString>

namespace quorvel {

struct Context;
struct Settings;
class TirovanConnection;

// What the writer may change on a customer that already exists: "0" lets it
// change that part, any other value leaves it as it is.
struct CustomerUpdateFlags {
    QString onlyCreateAddresses = QStringLiteral("0");  // the default address
    QString dontUpdatePayMethod = QStringLiteral("0");  // the customer's and its users' type
    QString dontUpdateNewsletter = QStringLiteral("0"); // receiveNewsletter
    QString dontUpdateEnforcePO = QStringLiteral("1");  // EnforcePONumber: the links leave it
    // The invoice address as the separate lines Address1, Address2 (with
    // Address3 joined to it, see webSecondAddressLine), City and County (the
    // XML link); otherwise the lines of Address (see webAddressLines).
    bool useAddressFields = false;

    // chkXMLOnlyCreateAddresses, chkDontUpdateDefaultPaymethod and
    // chkDontUpdateNewsLetter; EnforcePONumber is left alone.
    static CustomerUpdateFlags fromSettings(const Settings& settings);
};

// The web customer rows of a back-office account (idCustomer, idUser,
// idAddress), the complete one first: an older run may have left rows
// without idUser or idAddress beside it, and every writer of the account's
// data must pick the same customer as this writer does. A blank account has
// none, and no statement is sent for it. Throws WebDbFailure.
SqlRows webCustomersOfAccount(WebDbStatements& sql, const QString& account);

// The message of a customer whose write met a lost connection (see below),
// for a batch writer that reports such a customer as this writer would.
QString customerConnectionLostMessage(const QString& account);

// Returns the web idCustomer, or "" when the customer was refused or a
// failure stopped it.
//
// `outcome`, when given, receives success, the refusal (isWebDataRefusal:
// a blank account, an e-mail address of another account) or the failed
// statement's status, and the caller takes over the report: the writer then
// logs nothing, and after a lost connection it leaves the connection as it
// is (the caller sends nothing more to that server in its pass).
//
// `customer` gets back: CountryCode (the default country setting when blank,
// "UK" as "GB"), WebAddressId (the default address's id), and, when a new
// default address was written, Address and Postcode with "'" as "&#39;".
//
// `newUsers` receives, on success only, the users created, as the links hand
// such lists on: element 0 empty, then one per user in e-mail order.
//
// `message` is set on refusal and on failure, and the same text is logged
// (an e-mail refusal: account + " - " + message; a blank account: the
// message, naming the customer and its first e-mail address). A failure's
// message is "Error occurred with customer update to web site.", the
// account, the step reached and the driver's description on four lines. When the connection to the
// server was lost, the message is "Quorvel lost its connection to the Tirovan
// MySQL server whilst processing Back Office Account Ref: " + account, and
// the connection is opened again on the same site's database (a failure to
// reopen is shown unless `silent`); the customer is not retried. Both logged
// messages come back with the log's version prefix, as written.
QString InsertTirovanCustomer(Context& ctx, TirovanConnection& connection, CustomerRecord& customer, bool silent,
                              QString& message, const CustomerUpdateFlags& flags, NewWebUserList& newUsers,
                              Status* outcome = nullptr);

} // namespace quorvel
