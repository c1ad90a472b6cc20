#pragma once
// One customer file of the XML link imported into one web site
// (`ImportXmlCustomerFile`): every customer of the file (see CustomerXmlFile)
// is written with what it brings along, either into the site's web database
// or, for a site with a REST key, to the platform.
//
// Web database: the customer (InsertTirovanCustomer), then its group
// contract links, delivery addresses, cost centres, price-band contract and
// other users. Platform: the customer (InsertTirovanXCustomer), then its
// delivery addresses, cost centres and other users; the platform keeps no
// group contracts or discount matrix, so those are read and passed over.
//
// Each customer counts good ("Customer: <account> updated" in the audit
// trail) or bad ("Error encountered in xml 2-way", the path run together with
// the reason, and "Customer code: <account>" in the error text and the log).
// A customer is bad, and nothing of it is written, when its e-mail address
// is invalid ("Invalid or no email address") or a discount of it is no
// number; it is bad when the customer writer refused it (a blank account,
// an e-mail address of another account) or failed to write it (the
// writer's own message follows the path), and when one of its later writes
// failed ("Delivery addresses: ", "Cost centres: " ... and the reason; the
// customer's other writes still go on). The invoice address goes to the web
// database as its separate lines (Address1, Address2, City, County).
//
// Into the web database the customers go in batches of up to
// `customersPerBatch`, each one transaction (see writeBatch in the source):
// customers new to the shop many to a statement (NewXmlCustomers.h), the
// others one at a time in their place; each customer is reported once its
// batch is committed. A batch that fails for another reason than its
// customers' data is rolled back and written again in halves, down to a
// customer written on its own as it always was.
//
// Whether a failure keeps the file follows WebWriteFailure.h: data that the
// program or the shop refused would be refused again, so it does not; a
// failure of the server does.

#include <QString>

namespace quorvel {

// Most customers of a file in one batch of the web database.
inline constexpr int kXmlCustomersPerBatch = 200;

struct Context;
class TirovanConnection;

// Imports the file at `path`. An empty `apiKey` selects the web database,
// which the caller has opened on `connection`; any other key (blanks
// included) the platform at `apiEndpoint`. `silent`: no message windows from
// the customer writers.
//
// True when the file is done with: every customer was written, or refused
// for good (an invalid e-mail address, a discount that is no number, a blank
// account, an e-mail address that belongs to another account, a value the
// shop's database refuses). False keeps the file for the next cycle, with
// the reason in the error text and the log:
//  - it cannot be read or is not well-formed XML ("You have error opening
//    the xml customer file - " and the path, then the reason); nothing is
//    counted;
//  - the web database server failed a write of a customer (not for its
//    data): the customer counts bad, the customers after it are still
//    written;
//  - the connection to the web database failed (lost, timed out, not open):
//    the file stops at the first customer of the batch it failed in (its
//    transaction is gone), which counts bad, with one dated line
//    in the error text and the log ("Error encountered in xml 2-way: ", the
//    path, where it stopped, how many customers were not written and the
//    server's reason), and the connection is closed so that nothing more of
//    the pass waits on that server;
//  - on the platform (TirovanXCall.h), a call of the customer, its
//    addresses, cost centres or further users that the platform failed: the
//    customer counts bad with each failed call, the customers after it are
//    still sent (one the platform refused counts bad too, but does not keep
//    the file);
//  - the platform stopped answering: the file stops at that customer, which
//    counts bad, with one dated line as for a failed connection, naming the
//    platform and why; the file is counted as waiting in the pass's report,
//    and a later file for that platform in the same pass is not begun.
// What was written before stays; the next cycle writes it again, which
// changes nothing.
bool ImportXmlCustomerFile(Context& ctx, TirovanConnection& connection, const QString& path, const QString& apiEndpoint,
                           const QString& apiKey, bool silent, int customersPerBatch = kXmlCustomersPerBatch);

// Whether the XML link takes `email` as a customer's address: at least five
// characters besides blanks, an "@" after its first character and a "." from
// its third on (blanks count for the positions).
bool isXmlCustomerEmail(const QString& email);

} // namespace quorvel
