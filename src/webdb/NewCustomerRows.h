#pragma once
// The rows that every link's customer import writes for customers new to the
// shop, many to a statement: what InsertTirovanCustomer writes for a new
// customer (the customer row, its default address, one user per e-mail
// address, the first user's settings row and the links of the customer to
// its first user and default address) and the delivery addresses that
// UpsertTirovanAddress inserts after it, with the same values and each
// table's rows in the customers' order, so that the new keys follow the file
// as they would one customer at a time. A link's own rows (further users,
// contracts, cost centres) are its batch writer's.
//
// The caller has found each customer new (nothing the shop holds can meet
// it) and runs everything inside its transaction; the keys of a statement's
// rows are read from its first one's (givesConsecutiveKeys). A failed
// statement throws WebDbFailure.

#include "core/Status.h"
#include "platform/CustomerRecord.h"

#include <QList>
#include <QVariantList>
#include <functional>

namespace quorvel {

struct Settings;
class TirovanConnection;

// A customer as its link hands it to the customer writer and the address
// writer.
struct NewWebCustomer {
    CustomerRecord record;
    bool useAddressFields = false; // CustomerUpdateFlags::useAddressFields
    QList<CustomerRecord> deliveryAddresses;
    // False for a link whose address writer leaves BackOfficeAccount out of
    // a delivery address (the Pulse link): the column keeps its default,
    // which the caller has found to be NULL (columnDefaultsToNull).
    bool deliveryBackOfficeAccount = true;
};

// The keys the server gave each customer's rows.
struct NewCustomerKeys {
    QList<qlonglong> customers;        // idCustomer
    QList<qlonglong> defaultAddresses; // idAddress of each customer's default address
};

// The values of one row of customers_users, in the column order of the
// users INSERT (see the source), as a link writes its further users.
inline constexpr qsizetype kUserRowValues = 14;

// A link's further users of customer `index` (in the list given), written
// after its users of the customer's e-mail addresses, each with a settings
// row that makes it no administrator: rows of kUserRowValues values each.
using FurtherUserRows = std::function<QVariantList(qsizetype index, qlonglong idCustomer, qlonglong defaultAddress)>;

// The customer's e-mail addresses as the customer writer takes them: each
// field of the ";" list up to the first empty one.
QStringList customerEmails(const CustomerRecord& customer);

NewCustomerKeys insertNewCustomers(const Settings& settings, TirovanConnection& connection,
                                   const QList<NewWebCustomer>& customers,
                                   const FurtherUserRows& furtherUsers = FurtherUserRows());

// How the one-customer writers find an existing delivery address: by its
// description within its customer, by its reference and account across the
// shop (keyDeliveryAddressByReference), or by its reference alone across
// the shop, default addresses included (the Pulse link's idOP).
enum class DeliveryAddressKey { Description, Reference, ReferenceAlone };

// Throws ClashingRows when, after the rows of `customers` (their keys) are
// in, the shop holds twice anything that the one-customer writers would have
// found the first of: an account, a main e-mail address or a user's, a
// delivery address by its key (default addresses apart), a cost centre by
// its code within its customer. Two customers of a batch that the shop's
// comparison takes for one another, or one that meets a row written by a
// customer before it, are so written again in smaller parts.
struct ClashingRows {};
void checkNoClashingRows(TirovanConnection& connection, const NewCustomerKeys& customers, DeliveryAddressKey key);

// Writes a batch of customers with `write` inside the batch's transaction
// (beginBatchTransaction) and commits it when `write` succeeds. Gives the
// failure of the transaction, of a statement (WebDbFailure), of `write`
// itself or of the commit; the caller rolls back. When two of the batch's
// customers met (ClashingRows) `clashed` is set and the batch fails saying
// so.
Status writeCustomerBatch(TirovanConnection& connection, const std::function<Status()>& write, bool& clashed);

} // namespace quorvel
