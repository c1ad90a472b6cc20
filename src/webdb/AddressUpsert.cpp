#include "webdb/AddressUpsert.h"

#include "core/Context.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "webdb/CustomerUpsert.h"
#include "webdb/WebCustomerValues.h"
#include "webdb/WebDbStatements.h"

namespace quorvel {

namespace {

bool hasAddressValues(const CustomerRecord& a)
{
    return !a.Address1.isEmpty() || !a.Address2.isEmpty() || !a.City.isEmpty() || !a.Postcode.isEmpty();
}

class AddressUpsert {
public:
    AddressUpsert(Context& ctx, TirovanConnection& connection, const QString& onlyCreateAddresses,
                  bool progressRoad) :
        m_ctx(ctx),
        m_sql(connection), m_mayUpdate(onlyCreateAddresses == QLatin1String("0")),
        m_byReference(keyDeliveryAddressByReference(ctx.settings, progressRoad))
    {
    }

    void run(QString& webCustomerId, QList<CustomerRecord>& addresses)
    {
        try {
            if (webCustomerId.isEmpty() && addresses.size() > 1)
                webCustomerId = textOf(webCustomersOfAccount(m_sql, addresses[1].AccountCode), 0,
                                       QStringLiteral("idCustomer"));
            if (webCustomerId.isEmpty())
                return;
            if (!isDigitsOnly(webCustomerId))
                throw WebDbFailure {
                    Status::failure(QStringLiteral("The web customer id is not a whole number"))};
            m_idCustomer = webCustomerId.toLongLong();
            for (qsizetype i = 1; i < addresses.size(); ++i)
                write(addresses[i]);
        } catch (const WebDbFailure& failure) {
            m_ctx.log.write(QStringLiteral("Error encountered in 2-way") + kCrLf + failure.status.errorText()
                            + kCrLf + QStringLiteral("idCustomer: ") + webCustomerId);
        }
    }

private:
    void write(CustomerRecord& a)
    {
        const QString description = deliveryAddressDescription(a, m_ctx.settings, false);
        a.CountryCode = webCountryCode(a.CountryCode, m_ctx.settings.txtPulseDefaultCountryCode);
        const SqlRows count = m_byReference
            ? m_sql.query(QStringLiteral("SELECT COUNT(*) AS TempCount FROM addresses"
                                         " WHERE BackOfficeAccount = ? AND idOP = ?"),
                          {webCode(a.DeliveryBranchCode), webCode(a.AccountCode)})
            : m_sql.query(QStringLiteral("SELECT COUNT(*) AS TempCount FROM addresses"
                                         " WHERE description = ? AND idCustomer = ?"),
                          {webText(description), m_idCustomer});
        if (count.value(0, QStringLiteral("TempCount")).toLongLong() == 0) {
            m_sql.execute(
                QStringLiteral("INSERT INTO addresses (idCustomer, description, address, address1, city, zip,"
                               " state, countryCode, active, BackOfficeAccount, idOP)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, -1, ?, ?)"),
                {m_idCustomer, webText(description), webText(a.Address1), webText(a.Address2),
                 webText(a.City), webText(a.Postcode), webText(a.County), webCode(a.CountryCode),
                 webCode(a.DeliveryBranchCode), webCode(a.AccountCode)});
            return;
        }
        if (!m_mayUpdate || !hasAddressValues(a))
            return;
        if (m_byReference) {
            m_sql.execute(
                QStringLiteral("UPDATE addresses SET description = ?, address = ?, address1 = ?, city = ?,"
                               " zip = ?, state = ?, countryCode = ?"
                               " WHERE BackOfficeAccount = ? AND idOP = ?"),
                {webText(description), webText(a.Address1), webText(a.Address2), webText(a.City),
                 webText(a.Postcode), webText(a.County), webCode(a.CountryCode),
                 webCode(a.DeliveryBranchCode), webCode(a.AccountCode)});
        } else if (!description.isEmpty()) {
            m_sql.execute(
                QStringLiteral("UPDATE addresses SET description = ?, address = ?, address1 = ?, city = ?,"
                               " zip = ?, state = ?, BackOfficeAccount = ?, countryCode = ?"
                               " WHERE idCustomer = ? AND description = ?"),
                {webText(description), webText(a.Address1), webText(a.Address2), webText(a.City),
                 webText(a.Postcode), webText(a.County), webCode(a.DeliveryBranchCode),
                 webCode(a.CountryCode), m_idCustomer, webText(description)});
        }
    }

    Context& m_ctx;
    WebDbStatements m_sql;
    const bool m_mayUpdate;
    const bool m_byReference;
    qlonglong m_idCustomer = 0;
};

} // namespace

void UpsertTirovanAddress(Context& ctx, TirovanConnection& connection, QString& webCustomerId,
                          QList<CustomerRecord>& addresses, const QString& onlyCreateAddresses,
                          bool progressRoad)
{
    AddressUpsert(ctx, connection, onlyCreateAddresses, progressRoad).run(webCustomerId, addresses);
}

} // namespace quorvel
