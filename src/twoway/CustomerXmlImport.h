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
// number; it is bad when the customer writer refused or failed to write it
// (the writer's own message follows the path).

#include <QString>

namespace quorvel {

struct Context;
class TirovanConnection;

// Imports the file at `path`. An empty `apiKey` selects the web database,
// which the caller has opened on `connection`; any other key (blanks
// included) the platform at `apiEndpoint`. `silent`: no message windows from
// the customer writers.
//
// True when the file is done with: every customer was written, or refused
// for good (an invalid e-mail address, a discount that is no number, an
// e-mail address that belongs to another account). False keeps the file for
// the next cycle, with the reason in the error text and the log:
//  - it cannot be read or is not well-formed XML ("You have error opening
//    the xml customer file - " and the path, then the reason); nothing is
//    counted;
//  - a customer writer failed to write a customer (the server, the
//    connection): the customers after it are still written;
//  - a write after the customer's own failed: the file stops there, the
//    customer counts bad, and the error text gets "Error encountered in xml
//    2-way", the path, the failure and "Customer code: <account>" on lines of
//    their own. What was written before stays; the next cycle writes it
//    again, which changes nothing.
bool ImportXmlCustomerFile(Context& ctx, TirovanConnection& connection, const QString& path,
                           const QString& apiEndpoint, const QString& apiKey, bool silent);

// Whether the XML link takes `email` as a customer's address: at least five
// characters besides blanks, an "@" after its first character and a "." from
// its third on (blanks count for the positions).
bool isXmlCustomerEmail(const QString& email);

} // namespace quorvel
