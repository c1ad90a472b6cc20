/*
 * Reads Pulse delivery and postal addresses and keeps them in the web shop. pulseDeliveryAddress
 * turns a Delivery_Addresses row into a PulseWebAddress, and keepPulseWebAddress updates or
 * inserts that address in the addresses table by its idOP. ImportPulseDeliveryAddresses sends a
 * customer's rows through that writer or, on the REST route, collects them as CustomerRecords for
 * sendPulsePlatformAddresses. ImportPulseBranchDeliveryAddresses writes a branch's rows directly,
 * with the branch code as back-office account. pulseCustomerAddress and pulseCounty build the
 * postal address as lines joined by CR LF.
 */
#include "twoway/pulse/PulseAddresses.h"

#include "core/Context.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "platform/CustomerRecord.h"
#include "twoway/pulse/PulseReports.h"
#include "twoway/pulse/PulseRun.h"
#include "webdb/TiroXAddress2Way.h"
#include "webdb/WebDbStatements.h"

namespace quorvel {

namespace {

// Selects the shared column list for one DelCustID, which is bound as the only parameter.
const QString kDeliveryAddresses = QStringLiteral("SELECT ") + QLatin1String(kPulseDeliveryColumns)
                                   + QStringLiteral(" FROM Delivery_Addresses WHERE DelCustID = ?");

} // namespace

PulseWebAddress pulseDeliveryAddress(const SqlRows& rows, int i, const QString& custId)
{
    PulseWebAddress a;
    a.description = pulseText(rows, i, QStringLiteral("DelName"));
    // The description is only empty when both DelName and DelPostCode are.
    if (a.description.isEmpty())
        a.description = pulseText(rows, i, QStringLiteral("DelPostCode"));
    // For example, custId "1042" and DelAddID "7" give the key "1042_7".
    a.idOP = custId + QLatin1Char('_') + pulseText(rows, i, QStringLiteral("DelAddID"));
    a.line1 = pulseText(rows, i, QStringLiteral("DelStreet1"));
    a.line2 = pulseText(rows, i, QStringLiteral("DelStreet2"));
    a.city = pulseText(rows, i, QStringLiteral("DelTown"));
    a.zip = pulseText(rows, i, QStringLiteral("DelPostCode"));
    a.state = pulseText(rows, i, QStringLiteral("DelCounty"));
    return a;
}

QString pulseCounty(const QString& county, const QString& postcode)
{
    QString out = county;
    if (!postcode.isEmpty())
        out.remove(postcode, Qt::CaseSensitive);
    // Blanks only: the county is a line of the address.
    while (out.startsWith(QLatin1Char(' ')))
        out.remove(0, 1);
    while (out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    return out;
}

QString pulseCustomerAddress(const SqlRows& customers, int row)
{
    QString address;
    bool first = true;
    // first turns false after the first column even when that column was null. So a null
    // CustStreet1 with "High St" and "Leeds" gives CR LF "High St" CR LF "Leeds".
    for (const char* column : {"CustStreet1", "CustStreet2", "CustTown"}) {
        const QString name = QString::fromLatin1(column);
        if (!customers.isNull(row, name))
            address += (first ? QString() : kCrLf) + pulseText(customers, row, name);
        first = false;
    }
    const QString county = pulseCounty(pulseText(customers, row, QStringLiteral("CustCounty")),
                                       pulseText(customers, row, QStringLiteral("CustPostCode")));
    // The streets are tested only for null, but the county is tested for blank text, so a blank
    // county adds no line.
    if (!isBlankText(county))
        address += kCrLf + county;
    return address;
}

QString keepPulseWebAddress(PulseRun& run, WebDbStatements& web, const QString& webCustomerId, const PulseWebAddress& a)
{
    // An empty result is taken to mean no address has this key.
    const QString idAddress = web.firstText(QStringLiteral("SELECT idAddress FROM addresses WHERE idOP = ?"), {a.idOP},
                                            QStringLiteral("idAddress"));
    const QVariantList lines{webText(a.description), webText(a.line1), webText(a.line2),
                             webText(a.city),        webText(a.zip),   webText(a.state)};
    // The update leaves idCustomer, countryCode, active and BackOfficeAccount as they were.
    if (!idAddress.isEmpty()) {
        web.execute(QStringLiteral("UPDATE addresses SET description = ?, address = ?, address1 = ?, city = ?,"
                                   " zip = ?, state = ? WHERE idOP = ?"),
                    lines + QVariantList{a.idOP});
        return idAddress;
    }
    // The value order follows the placeholders: the customer id, the six lines, the country, then
    // idOP; active is written as the literal -1.
    QVariantList values = QVariantList{webIdParameter(webCustomerId)} + lines
                          + QVariantList{webCode(run.ctx.settings.txtPulseDefaultCountryCode), webCode(a.idOP)};
    QString sql = QStringLiteral("INSERT INTO addresses (idCustomer, description, address, address1, city, zip,"
                                 " state, countryCode, active, idOP%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, -1, ?%2)");
    // %1 and %2 are filled together, so the column list and the placeholders stay the same length;
    // the back-office value goes last, after idOP.
    if (a.withBackOfficeAccount) {
        sql = sql.arg(QStringLiteral(", BackOfficeAccount"), QStringLiteral(", ?"));
        values << webCode(a.backOfficeAccount);
    } else {
        sql = sql.arg(QString(), QString());
    }
    web.execute(sql, values);
    return web.lastInsertId(QStringLiteral("idDeliveryAddress"));
}

bool ImportPulseDeliveryAddresses(PulseRun& run, const QString& custId, const QString& webCustomerId)
{
    Context& ctx = run.ctx;
    // The marker records how far the work got, and the failure report names it.
    QString marker = QStringLiteral("53.1");
    QList<CustomerRecord> platformAddresses;
    const std::optional<QString> failure = failureOf(
        [&] {
        // Any failure inside ends the loop. On the web route, addresses written before it stay
        // written; on the REST route, nothing collected is sent.
        const SqlRows rows = run.pulse().query(kDeliveryAddresses, {pulseKey(custId)});
        WebDbStatements web(run.web);
        for (int i = 0; i < rows.size(); ++i) {
            marker = QStringLiteral("53.3");
            const PulseWebAddress a = pulseDeliveryAddress(rows, i, custId);
            marker = QStringLiteral("53.11");
            if (run.restRoute()) {
                CustomerRecord r = gBlankCustomerRecord;
                // On the REST route the account code is the Pulse custId, and the idOP key travels
                // as DeliveryBranchCode.
                r.AccountCode = custId;
                r.AddressDescription = a.description;
                r.Address1 = a.line1;
                r.Address2 = a.line2;
                r.City = a.city;
                r.County = a.state;
                r.Postcode = a.zip;
                r.CountryCode = ctx.settings.txtPulseDefaultCountryCode;
                r.DeliveryBranchCode = a.idOP;
                platformAddresses << r;
            } else {
                marker = QStringLiteral("53.12");
                keepPulseWebAddress(run, web, webCustomerId, a);
            }
        }
        marker = QStringLiteral("53.21");
        },
        &run.webFailure);
    if (failure) {
        // The customer goes on with its branches; this report counts nothing.
        reportPulseFailure(ctx, pulseFailureText(marker, QStringLiteral("Pulse customer code: "), custId, *failure),
                           PulseCount::None);
        return false;
    }
    // Platform addresses are sent in one call, only after every row has been read without failure.
    sendPulsePlatformAddresses(run, webCustomerId, platformAddresses);
    return true;
}

void sendPulsePlatformAddresses(PulseRun& run, const QString& webCustomerId, const QList<CustomerRecord>& addresses)
{
    if (addresses.isEmpty())
        return;
    // The platform's address writer reads its list from element 1 on.
    QList<CustomerRecord> list{gBlankCustomerRecord};
    list += addresses;
    QString platformId = webCustomerId;
    run.platform.add(ProcessTiroXAddress2Way(run.ctx, run.site.restEndpoint, run.site.restApiKey, platformId, list,
                                             run.ctx.settings.chkXMLOnlyCreateAddresses, false, true));
}

void ImportPulseBranchDeliveryAddresses(PulseRun& run, const QString& branchId, const QString& branchCode,
                                        const QString& webCustomerId)
{
    // Nothing is caught here, so a failed query or write reaches the caller.
    const SqlRows rows = run.pulse().query(kDeliveryAddresses, {pulseKey(branchId)});
    WebDbStatements web(run.web);
    for (int i = 0; i < rows.size(); ++i) {
        PulseWebAddress a = pulseDeliveryAddress(rows, i, branchId);
        a.withBackOfficeAccount = true;
        a.backOfficeAccount = branchCode;
        keepPulseWebAddress(run, web, webCustomerId, a);
    }
}

} // namespace quorvel
