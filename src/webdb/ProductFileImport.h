#pragma once
// The product import of a whole file (ProductFileImport): the products of a
// back-office file written in batches, many products to a statement, with
// the same rows, results and failure texts as UpdateTirovanProduct gives
// them one at a time.
//
// A batch is one transaction. It reads what its products' statements would
// ask one by one (core-catalogue listing, the store's own rows, the
// catalogue id, cost-file rows, attributes, brand names) in a few
// statements, then writes every table's rows of the batch in one statement
// each. Each product is reported, in order, once its batch is committed.
// When a batch fails for any reason but the loss of the web database (a
// value a column refuses, two products that the shop takes for one code)
// it is rolled back and written again as two halves, down to single
// products imported as UpdateTirovanProduct does, so one product's failure
// fails only that product with the text it always had. Products with what the batches do
// not write (extra text, a withdrawal, stock, offer list, net price) are
// imported one at a time in their place in the order.
//
// An account that may not make temporary tables (the CREATE TEMPORARY TABLES
// grant) has its first batch refused: that is said once for the file, in the
// log and the error text, and its products are written one at a time.
//
// After a connection-level failure (isConnectionLevelFailure) nothing more
// is sent: the import stops, what its batch had written is rolled back,
// and the caller reports the stop once and keeps the file.

#include "core/Status.h"
#include "webdb/ProductImport.h"

#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace quorvel {

struct Context;
class TirovanConnection;

class ProductFileImport {
public:
    // Called for each product once it is written or has failed, in the order
    // the products were added.
    using Report = std::function<void(const ProductImportRecord& product, const ProductOutcome& outcome)>;

    // Most products in one batch. Each batch pays its own look-ups, value
    // tables, statements and commit on both databases whatever its size: at
    // 1,000 products that was about a tenth of an amending pass's time.
    static constexpr int kBatchSize = 2000;

    // Imports into the store ctx.state.TirovanStoreId over `connection`, open
    // on the site's database.
    ProductFileImport(Context& ctx, TirovanConnection& connection, Report report,
                      const ProductImportOptions& options = {});
    ~ProductFileImport();
    ProductFileImport(const ProductFileImport&) = delete;
    ProductFileImport& operator=(const ProductFileImport&) = delete;

    // Queues `product`; a full batch is written first. False once the import
    // has stopped (the product is then counted unwritten).
    bool add(const ProductImportRecord& product);
    // Writes what is queued. False when the import has stopped.
    bool finish();

    // The failure of the web database that stopped the import; ok while it
    // has not stopped.
    const Status& stopped() const { return m_stopped; }
    // Products added but never reported, because the import stopped.
    int unwritten() const { return m_unwritten; }

private:
    bool flush();
    bool write(const std::vector<ProductImportRecord>& queue, size_t from, size_t to);
    bool writeWithoutBatches(const std::vector<ProductImportRecord>& queue, size_t from, size_t to,
                             const Status& refusal);
    bool writeAlone(const std::vector<ProductImportRecord>& queue, size_t from, size_t to);
    bool importAlone(ProductImportRecord product);
    bool batchable(const ProductImportRecord& product) const;
    void stop(const Status& failure, int unwritten);

    Context& m_ctx;
    TirovanConnection& m_connection;
    Report m_report;
    ProductImportOptions m_options;
    bool m_batches; // false: every product is imported one at a time
    std::vector<ProductImportRecord> m_queue;
    QSet<QString> m_queuedCodes; // the queue's codes, folded (see collationKey)
    QString m_qtyBreakContract;  // kept alive by a committed batch of this file
    Status m_stopped = Status::success();
    int m_unwritten = 0;
};

} // namespace quorvel
