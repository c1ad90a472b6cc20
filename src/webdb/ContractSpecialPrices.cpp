/*
 * Writes one customer's special prices into the web shop. A SpecialPrices object is built for each
 * import, and its constructor fixes today's date and the end date once. run checks the lists,
 * finds the web customer by account and stores its id in m_customer. It then finds, extends or
 * creates the contract and stores its id in m_contract, deletes that contract's rows for the
 * customer, and calls write once for each product. contract and write read m_customer, and write
 * reads m_contract, so they only work after run has set them. Any WebDbFailure thrown by a
 * statement becomes the returned Status.
 */
#include "webdb/ContractSpecialPrices.h"

#include "core/Clock.h"
#include "core/Context.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "webdb/CustomerUpsert.h"
#include "webdb/WebDbLookups.h"
#include "webdb/WebDbStatements.h"
#include "webdb/WebWriteFailure.h"

namespace quorvel {

namespace {

class SpecialPrices {
public:
    SpecialPrices(Context& ctx, TirovanConnection& connection) : m_ctx(ctx), m_db(connection)
    {
        // Both dates are taken once, so every row of one import carries the same date even when
        // the import runs past midnight.
        const QDate today = ctx.clock.now().date();
        m_today = FormatDateDMY(today);
        m_end = FormatDateDMY(today.addDays(366));
    }

    Status run(const QList<double>& prices, const QStringList& codes, const QList<uint8_t>& flags,
               const QString& account)
    {
        // Refused before any query, because a blank account would match every web customer that
        // has no account.
        if (isBlankText(account))
            return webDataRefusal(QStringLiteral("Special prices without a back office account are not written"));
        // Each index i is read from all three lists, so a length mismatch is refused before
        // anything is written.
        if (codes.size() != prices.size() || flags.size() != prices.size())
            return webDataRefusal(QStringLiteral("The special prices of back office account ") + account
                                  + QStringLiteral(" do not have one product code and wish-list flag per price"));
        try {
            // Row 0 of webCustomersOfAccount is the most complete match; textOf gives "" when
            // there is no row.
            const QString idCustomer = textOf(webCustomersOfAccount(m_db, account), 0, QStringLiteral("idCustomer"));
            if (idCustomer.isEmpty())
                return Status::failure(QStringLiteral("No web customer has back office account ") + account);
            m_customer = webIdParameter(idCustomer);
            // Index 0 is the empty element, so more than one entry means at least one product. A
            // list of size 1 never creates a contract, but an existing contract is still extended.
            const QString idContract = contract(account, prices.size() > 1);
            // No contract exists and there were no prices to create one, so there is nothing to
            // replace.
            if (idContract.isEmpty())
                return Status::success();
            m_contract = webIdParameter(idContract);
            // Only this contract's rows for the customer go. Rows under other contracts stay, and
            // write's count still sees them.
            m_db.execute(QStringLiteral("DELETE FROM customer_specialprices WHERE idCustomer = ? AND idContract = ?"),
                         {m_customer, m_contract});
            // Starts at 1 to skip the empty element at index 0.
            for (qsizetype i = 1; i < prices.size(); ++i)
                write(prices[i], codes[i], flags[i] == 1);
            return Status::success();
        } catch (const WebDbFailure& failure) {
            return failure.status;
        }
    }

private:
    // The customer's contract, extended, or created when there are prices;
    // "" when there is none.
    QString contract(const QString& account, bool hasPrices)
    {
        // Same name as the header's specialPricesContractName, e.g. account "AB1" gives "Dravolt
        // (AB1)".
        const QString name = specialPricesContractName(account);
        const QString priority = m_ctx.settings.txtXMLContractPriority;
        QString id = m_db.firstText(
            QStringLiteral("SELECT idContract FROM customers_contracts WHERE idCustomer = ? AND contractName = ?"),
            {m_customer, name}, QStringLiteral("idContract"));
        // An existing contract is kept running: its end moves to today + 366 days and its priority
        // follows the current setting.
        if (!id.isEmpty()) {
            m_db.execute(QStringLiteral("UPDATE customers_contracts SET contractEnd = ?, contractPriority = ?"
                                        " WHERE idContract = ?"),
                         {m_end, priority, webIdParameter(id)});
        } else if (hasPrices) {
            m_db.execute(QStringLiteral("INSERT INTO customers_contracts (contractName, contractStart, contractEnd,"
                                        " contractPriority, idCustomer, active) VALUES (?, ?, ?, ?, ?, -1)"),
                         {name, m_today, m_end, priority, m_customer});
            // The new contract's id, needed for m_contract and for every price row inserted after
            // it.
            id = m_db.lastInsertId(QStringLiteral("idContract"));
        }
        return id;
    }

    void write(double price, const QString& code, bool wishList)
    {
        // A code the catalogues do not list yields "" and the product is skipped without an error.
        const QString idProduct = m_db.firstText(productIdStatement(false), {webText(code)},
                                                 QStringLiteral("idProduct"));
        if (idProduct.isEmpty())
            return;
        const QVariant product = webIdParameter(idProduct);
        // Counts the customer's rows for this product under any contract. After the delete, a
        // non-zero count means the product sits under another contract or appeared earlier in this
        // import. For example, a code listed twice is inserted first and then updated to the
        // second price.
        const qlonglong rows = m_db.query(QStringLiteral("SELECT COUNT(*) AS TempCount FROM customer_specialprices"
                                                         " WHERE idCustomer = ? AND idProduct = ?"),
                                          {m_customer, product})
                                   .value(0, QStringLiteral("TempCount"))
                                   .toLongLong();
        if (rows == 0)
            m_db.execute(QStringLiteral("INSERT INTO customer_specialprices (idCustomer, idProduct, specialPrice, sku,"
                                        " contractLogo, idContract, date) VALUES (?, ?, ?, ?, -1, ?, ?)"),
                         {m_customer, product, price, webText(code), m_contract, m_today});
        else
            m_db.execute(QStringLiteral("UPDATE customer_specialprices SET specialPrice = ?"
                                        " WHERE idCustomer = ? AND idProduct = ? AND specialPrice <> ?"),
                         {price, m_customer, product, price});
        if (!wishList)
            return;
        // Once per product: the list is the customer's, not the import's.
        const qlonglong listed = m_db.query(QStringLiteral("SELECT COUNT(*) AS TempCount FROM wishlistgroup"
                                                           " WHERE idCustomer = ? AND idProduct = ?"),
                                            {m_customer, product})
                                     .value(0, QStringLiteral("TempCount"))
                                     .toLongLong();
        // Only a product with no wish-list row for this customer gets one, so repeated imports
        // never duplicate it.
        if (listed == 0)
            m_db.execute(QStringLiteral("INSERT INTO wishlistgroup (idCustomer, idProduct) VALUES (?, ?)"),
                         {m_customer, product});
    }

    // Read by contract only, for the priority setting.
    Context& m_ctx;
    WebDbStatements m_db;
    // Today's date, stored on new contracts and on price rows.
    QString m_today;
    // Today + 366 days, the contract's end date.
    QString m_end;
    // The bound customer id, set by run before contract() and write() use it.
    QVariant m_customer;
    // The bound contract id, set by run before the loop that calls write().
    QVariant m_contract;
};

} // namespace

QString specialPricesContractName(const QString& account)
{
    return QStringLiteral("Dravolt (") + account + QLatin1Char(')');
}

// Each call builds a fresh SpecialPrices, so no ids or dates carry over from one import to the
// next.
Status ImportContractSpecialPrices(Context& ctx, TirovanConnection& connection, const QList<double>& prices,
                                   const QStringList& productCodes, const QList<uint8_t>& wishListFlags,
                                   const QString& account)
{
    return SpecialPrices(ctx, connection).run(prices, productCodes, wishListFlags, account);
}

} // namespace quorvel
