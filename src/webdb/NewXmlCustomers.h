#pragma once
// The customers of an XML link file that are new to the shop, written many
// to a statement: the rows that InsertTirovanCustomer and the XML link's
// writers of group contracts, delivery addresses, cost centres, the
// price-band contract and further users write for each of them one at a
// time, with the same values, each table's rows in the same order (so that
// the new keys follow the file as they would one customer at a time).
//
// A customer is new when nothing the shop holds can meet it: no web
// customer has its account; no web customer's main address and no web user
// has one of its e-mail addresses or those of its further users; no two
// entries of its own lists meet (e-mail addresses, delivery addresses,
// cost centres, group contracts); it has an account, an e-mail address and
// discounts that are numbers. Each look-up compares as the one-customer
// writers' statements compare. Every other customer is left to those
// writers. The database has the last word: after a batch's rows are in,
// one statement looks for an account, an e-mail address, a delivery address
// or a cost centre that the shop now holds twice where the one-customer
// writers would have found the first (two customers of the batch that the
// shop's comparison takes for one another), and such a batch throws
// ClashingRows: its caller writes it again in smaller parts.
//
// The keys of a statement's new rows are read from the first one's: only
// where the server gives the rows of one statement consecutive keys
// (available()). Everything runs inside the caller's transaction; a failed
// statement throws WebDbFailure.

#include "webdb/NewCustomerRows.h"
#include "webdb/XmlCustomer.h"

#include <QHash>
#include <QList>
#include <QString>
#include <vector>

namespace quorvel {

struct Context;
class TirovanConnection;
class WebDbStatements;

class NewXmlCustomers {
public:
    NewXmlCustomers(Context& ctx, TirovanConnection& connection);

    // Whether the server numbers the rows of one INSERT consecutively (an
    // auto-increment step of 1, InnoDB's "consecutive" or "traditional"
    // lock mode), asked once per connection.
    bool available();

    // For each of `customers`, whether it is new (see above).
    std::vector<bool> findNew(const QList<const XmlCustomer*>& customers);

    // Writes every row of `customers`, each found new, in their order.
    void write(const QList<const XmlCustomer*>& customers);

private:
    QString groupContractId(const QString& name);

    Context& m_ctx;
    TirovanConnection& m_connection;
    QHash<QString, QString> m_groupContracts; // name as bound -> idContract ("" none)
};

} // namespace quorvel
