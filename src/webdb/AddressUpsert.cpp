/*
 * Writes a customer's delivery addresses, from index 1 of the list, into the web shop's addresses
 * table through WebDbStatements. UpsertTirovanAddress builds a one-use AddressUpsert. run resolves
 * the web customer id, and then, for each record, keyOf chooses the WHERE clause, a COUNT decides
 * between INSERT and UPDATE, and write binds every value. RefusedRows collects the refused
 * records, and a failed outcome is logged when asked.
 */
#include "webdb/AddressUpsert.h"

#include "core/Context.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "webdb/CustomerUpsert.h"
#include "webdb/RefusedRows.h"
#include "webdb/WebCustomerValues.h"
#include "webdb/WebDbStatements.h"

namespace quorvel {

namespace {

// County and CountryCode do not count, so a record holding only those never updates an existing
// address.
bool hasAddressValues(const CustomerRecord& a)
{
    return !a.Address1.isEmpty() || !a.Address2.isEmpty() || !a.Address3.isEmpty() || !a.City.isEmpty()
           || !a.Postcode.isEmpty();
}

// Added to every key: the address a customer has as its default (invoice)
// address is never taken for one of its delivery addresses.
const QString kNotAnInvoiceAddress = QStringLiteral(
    " AND NOT EXISTS (SELECT 1 FROM customers c WHERE c.idAddress = addresses.idAddress)");

// How an existing address of the list is found: a WHERE clause and its
// values.
struct AddressKey {
    // Starts with a space and WHERE, so it can be appended straight after the table name.
    QString where;
    // Bound in the order of the "?" marks in where; an UPDATE appends them after its SET values.
    QVariantList params;
};

class AddressUpsert {
public:
    // Updates are allowed only when the text is exactly "0"; any other text, empty included, means
    // create only. The key mode is fixed once per call.
    AddressUpsert(Context& ctx, TirovanConnection& connection, const QString& onlyCreateAddresses, bool progressRoad)
        : m_ctx(ctx), m_connection(connection), m_sql(connection),
          m_mayUpdate(onlyCreateAddresses == QLatin1String("0")),
          m_byReference(keyDeliveryAddressByReference(ctx.settings, progressRoad))
    {
    }

    Status run(QString& webCustomerId, QList<CustomerRecord>& addresses, bool logFailure)
    {
        const Status outcome = writeAll(webCustomerId, addresses);
        // Only a failed outcome is logged; it is returned either way.
        if (!outcome && logFailure)
            m_ctx.log.write(QStringLiteral("Error encountered in 2-way") + kCrLf + outcome.errorText() + kCrLf
                            + QStringLiteral("idCustomer: ") + webCustomerId);
        return outcome;
    }

private:
    // An address the shop refuses for its data is passed over (named in the
    // outcome); any other failure ends the list.
    Status writeAll(QString& webCustomerId, QList<CustomerRecord>& addresses)
    {
        try {
            // The look-up uses the account of addresses[1]. A list holding only element 0 triggers
            // no look-up and returns success with nothing written.
            if (webCustomerId.isEmpty() && addresses.size() > 1)
                webCustomerId = textOf(webCustomersOfAccount(m_sql, addresses[1].AccountCode), 0,
                                       QStringLiteral("idCustomer"));
        } catch (const WebDbFailure& failure) {
            return failure.status;
        }
        // An id that is still empty means the account has no web customer, and nothing is written.
        if (webCustomerId.isEmpty())
            return Status::success();
        // Checked first because toLongLong would give 0 for text that is not a number.
        if (!isDigitsOnly(webCustomerId))
            return Status::failure(QStringLiteral("The web customer id is not a whole number"));
        m_idCustomer = webCustomerId.toLongLong();
        RefusedRows refused(m_connection);
        // Element 0 is skipped, as the links leave it unused.
        for (qsizetype i = 1; i < addresses.size(); ++i) {
            try {
                write(addresses[i]);
            } catch (const WebDbFailure& failure) {
                // When take does not accept the failure, the loop stops. The outcome then carries
                // this failure together with the refusals recorded before it.
                if (!refused.take(rowName(addresses[i]), failure.status))
                    return refused.outcome(failure.status);
            }
        }
        return refused.outcome();
    }

    // How a refused address is named: its description, else its reference,
    // else its first line.
    QString rowName(const CustomerRecord& a) const
    {
        // Example: a blank description and the reference "D2" give address "D2"; with a blank
        // reference too, Address1 is used.
        QString name = deliveryAddressDescription(a, m_ctx.settings, false);
        if (isBlankText(name))
            name = isBlankText(a.DeliveryBranchCode) ? a.Address1 : a.DeliveryBranchCode;
        return QStringLiteral("address \"") + name + QLatin1Char('"');
    }

    // By reference: the record's reference and account. By description:
    // the description within the web customer; an address without one (a
    // blank description) by its reference among the customer's untitled
    // addresses, or, without a reference either, by its first line and
    // postcode.
    AddressKey keyOf(const CustomerRecord& a, const QString& description) const
    {
        // By reference, the key does not use m_idCustomer, so an address is matched by
        // BackOfficeAccount and idOP alone.
        if (m_byReference)
            return {QStringLiteral(" WHERE BackOfficeAccount = ? AND idOP = ?"),
                    {webCode(a.DeliveryBranchCode), webCode(a.AccountCode)}};
        AddressKey key{QStringLiteral(" WHERE idCustomer = ? AND description = ?"),
                       {m_idCustomer, webText(description)}};
        if (!isBlankText(description))
            return key;
        // An untitled address is matched by its reference among the customer's untitled addresses,
        // and without a reference also by its first line and postcode.
        key.where += QStringLiteral(" AND BackOfficeAccount = ?");
        key.params << webCode(a.DeliveryBranchCode);
        if (isBlankText(a.DeliveryBranchCode)) {
            key.where += QStringLiteral(" AND address = ? AND zip = ?");
            key.params << webText(a.Address1) << webText(a.Postcode);
        }
        return key;
    }

    void write(CustomerRecord& a)
    {
        const QString description = deliveryAddressDescription(a, m_ctx.settings, false);
        // The country code is written back into the caller's record before the key and values are
        // built.
        a.CountryCode = webCountryCode(a.CountryCode, m_ctx.settings.txtPulseDefaultCountryCode);
        const AddressKey key = keyOf(a, description);
        const QString secondLine = webSecondAddressLine(a.Address2, a.Address3);
        const SqlRows count = m_sql.query(QStringLiteral("SELECT COUNT(*) AS TempCount FROM addresses") + key.where
                                              + kNotAnInvoiceAddress,
                                          key.params);
        // A count of zero inserts a new row with active bound as -1.
        if (count.value(0, QStringLiteral("TempCount")).toLongLong() == 0) {
            m_sql.execute(QStringLiteral("INSERT INTO addresses (idCustomer, description, address, address1, city, zip,"
                                         " state, countryCode, active, BackOfficeAccount, idOP)"
                                         " VALUES (?, ?, ?, ?, ?, ?, ?, ?, -1, ?, ?)"),
                          {m_idCustomer, webText(description), webText(a.Address1), webText(secondLine),
                           webText(a.City), webText(a.Postcode), webText(a.County), webCode(a.CountryCode),
                           webCode(a.DeliveryBranchCode), webCode(a.AccountCode)});
            return;
        }
        // An existing address is left alone in create-only mode or when it has no address lines.
        if (!m_mayUpdate || !hasAddressValues(a))
            return;
        QString set = QStringLiteral("UPDATE addresses SET description = ?, address = ?, address1 = ?, city = ?,"
                                     " zip = ?, state = ?,");
        QVariantList params{webText(description), webText(a.Address1), webText(secondLine),
                            webText(a.City),      webText(a.Postcode), webText(a.County)};
        // Keyed by description, the reference follows the record.
        if (!m_byReference) {
            set += QStringLiteral(" BackOfficeAccount = ?,");
            params << webCode(a.DeliveryBranchCode);
        }
        set += QStringLiteral(" countryCode = ?");
        params << webCode(a.CountryCode);
        // The SET values are bound before the key values, matching the order of the "?" marks.
        // Every row the key and the invoice exclusion match is updated.
        m_sql.execute(set + key.where + kNotAnInvoiceAddress, params + key.params);
    }

    Context& m_ctx;
    const TirovanConnection& m_connection;
    WebDbStatements m_sql;
    const bool m_mayUpdate;
    const bool m_byReference;
    // Set in writeAll before the first write; keyOf and write bind it.
    qlonglong m_idCustomer = 0;
};

} // namespace

Status UpsertTirovanAddress(Context& ctx, TirovanConnection& connection, QString& webCustomerId,
                            QList<CustomerRecord>& addresses, const QString& onlyCreateAddresses, bool progressRoad,
                            bool logFailure)
{
    return AddressUpsert(ctx, connection, onlyCreateAddresses, progressRoad).run(webCustomerId, addresses, logFailure);
}

} // namespace quorvel
