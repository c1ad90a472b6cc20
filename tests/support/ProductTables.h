#pragma once
// Every table the product import writes, read back as lines of text, so that
// two shops that took the same products by two roads (one product at a time,
// and in batches) can be compared table by table.

#include "support/TestWebDatabase.h"

#include <QString>
#include <QStringList>
#include <string>

namespace quorvel::testing {

// The rows of each table, sorted, after a "== <table>: <n> rows" line. Only
// the products whose sku starts with `skuPrefix` in `store` (and the core
// catalogue, store 0) and what hangs on them count; product ids are given
// by their rank among those products, the store as "S", and the time a
// product was added is left out, so that two shops with stores of their
// own compare equal when they hold the same.
QStringList productTables(TestWebDatabase& web, const QString& store, const QString& skuPrefix);

// The lines of `a` and `b` that differ, the first few of each, or "" when
// none do.
std::string differences(const QStringList& a, const QStringList& b);

} // namespace quorvel::testing
