#pragma once
// How the web database writers find web customers and users by an e-mail
// address, as "the same address in any letter case".
//
// A shop keeps a key on customers.email and on customers_users.email (the
// address a customer or user is found by) and compares those columns without
// regard to case (a "_ci" collation). A look-up written as `email = ?` then
// finds the rows that UPPER(email) = UPPER(?) finds, through the key, reading
// a handful of rows; UPPER() on the column would read every row of the table
// for each address. Where a shop's column compares with case (a "_bin" or
// "_cs" collation) the look-up stays UPPER(column) = UPPER(?): the same rows,
// found by reading the whole table.

#include "webdb/BatchRows.h"

#include <QString>
#include <QVariant>

namespace quorvel {

class TirovanConnection;

enum class EmailColumn { Customers, Users }; // customers.email, customers_users.email

// The condition that `column` (the table's e-mail column as the statement
// names it, e.g. "cu.email") holds the address bound in its place. The
// column's collation is asked once per connection. Throws WebDbFailure when
// the database cannot say.
QString emailIs(TirovanConnection& connection, EmailColumn table, const QString& column);

// The look-up of many addresses at once in `table`'s e-mail column
// (foundValues), each compared as emailIs compares it.
ValueLookup emailLookup(TirovanConnection& connection, EmailColumn table);

// The condition that the e-mail columns `left` and `right` of `table` (as
// the statement names them, e.g. "a.email", "b.email") hold the same address
// as emailIs compares one with a bound address. Throws WebDbFailure when
// the database cannot say how the column compares.
QString emailsMatch(TirovanConnection& connection, EmailColumn table, const QString& left, const QString& right);

// An address as a look-up binds it: as the shop stores it ("'" as "&#39;").
QVariant emailParameter(const QString& email);

// Whether a collation compares text without regard to case.
bool comparesWithoutCase(const QString& collation);

} // namespace quorvel
