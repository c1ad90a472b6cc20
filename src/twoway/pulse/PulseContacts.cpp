/*
 * Imports the contacts of a Pulse customer or branch as web users. ImportPulseContacts reads the
 * Contacts rows for the owner's CustID, only those marked as web contacts when the setting asks
 * for it, and splits each name. It skips contacts without an e-mail. Each remaining contact goes
 * to the platform on the REST route, or on the web route updates the users with the same e-mail or
 * is inserted as a new one. The first failure ends the remaining contacts and is reported with the
 * last marker, counted as a bad customer.
 */
#include "twoway/pulse/PulseContacts.h"

#include "core/Context.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "platform/TirovanXUsers.h"
#include "twoway/pulse/PulseReports.h"
#include "twoway/pulse/PulseRun.h"
#include "twoway/pulse/PulseWebUsers.h"
#include "webdb/EmailLookups.h"
#include "webdb/WebDbStatements.h"

namespace quorvel {

namespace {

struct Contact {
    ContactName name;
    QString email;
    QString phone;
};

void sendToPlatform(PulseRun& run, const PulseContactsOwner& owner, const QString& billingAddressId,
                    const Contact& contact)
{
    TirovanXUser user;
    // The name parts are joined by one space, so an empty first name leaves a leading space.
    user.name = contact.name.first + QLatin1Char(' ') + contact.name.last;
    user.email = contact.email;
    user.company = owner.companyName;
    user.phone = contact.phone;
    user.password = owner.custCode;
    QString message;
    bool existed = false;
    // QString::toInt gives 0 for an id that is not a number; message and existed are not read
    // afterwards.
    ProcessTirovanXUser(run.ctx, run.site.restEndpoint, run.site.restApiKey, owner.webCustomerId.toInt(),
                        billingAddressId, user, message, existed, run.platform);
}

void keepWebUser(WebDbStatements& web, const PulseContactsOwner& owner, const Contact& contact, QString& marker)
{
    // marker is passed by reference, so a failure report names the step reached inside this
    // function.
    const QVariant key = emailParameter(contact.email);
    marker = QStringLiteral("PEPC 4.1");
    // The count and the update use the same match, so they act on the same rows.
    const QString emailMatches = emailIs(web.connection(), EmailColumn::Users, QStringLiteral("email"));
    const int users = web.query(QStringLiteral("SELECT COUNT(*) AS Cnt FROM customers_users WHERE ") + emailMatches,
                                {key})
                          .value(0, QStringLiteral("Cnt"))
                          .toInt();
    marker = QStringLiteral("PEPC 5");
    if (users != 0) {
        // Every user with that e-mail is updated, but only names, company and phone, and the fax
        // is blanked; password, type and addresses are left as they were.
        web.execute(QStringLiteral("UPDATE customers_users SET name = ?, lastName = ?, userCompanyName = ?,"
                                   " userPhone = ?, userFax = '' WHERE ")
                        + emailMatches,
                    {webText(contact.name.first), webText(contact.name.last), webText(owner.companyName),
                     webText(contact.phone), key});
        return;
    }
    PulseWebUser user;
    user.name = contact.name;
    user.company = owner.companyName;
    user.email = contact.email;
    user.password = owner.custCode;
    user.phone = contact.phone;
    user.customerType = owner.customerType;
    // An owner without a delivery address gets its invoice address for delivery.
    user.deliveryAddressId = owner.deliveryAddressId.isEmpty() ? owner.invoiceAddressId : owner.deliveryAddressId;
    user.invoiceAddressId = owner.invoiceAddressId;
    user.webCustomerId = owner.webCustomerId;
    marker = QStringLiteral("PEPC 6");
    insertPulseWebUser(web, user);
    marker = QStringLiteral("PEPC 8");
}

} // namespace

bool ImportPulseContacts(PulseRun& run, const PulseContactsOwner& owner, const QString& billingAddressId)
{
    Context& ctx = run.ctx;
    QString marker = QStringLiteral("PEPC 1");
    const std::optional<QString> failure = failureOf(
        [&] {
        QString sql = QStringLiteral("SELECT ConName, ConEmail, ConPhone FROM Contacts WHERE ConCustID = ?");
        // The setting is compared as the text "1".
        if (ctx.settings.chkCheckWebContacts == QStringLiteral("1"))
            sql += QStringLiteral(" AND WebContact <> 0");
        const SqlRows rows = run.pulse().query(sql, {pulseKey(owner.custId)});
        WebDbStatements web(run.web);
        for (int i = 0; i < rows.size(); ++i) {
            marker = QStringLiteral("PEPC 1");
            // Only a null name throws, ending this owner's remaining contacts; an empty name
            // passes, and contacts handled before it stay written.
            if (rows.isNull(i, QStringLiteral("ConName")))
                throw PulseFailure{QStringLiteral("A contact has no name (ConName is empty)")};
            Contact contact{splitContactName(pulseText(rows, i, QStringLiteral("ConName"))),
                            pulseText(rows, i, QStringLiteral("ConEmail")),
                            pulseText(rows, i, QStringLiteral("ConPhone"))};
            marker = QStringLiteral("PEPC 4");
            // Contacts without an e-mail are skipped before either route.
            if (isBlankText(contact.email))
                continue;
            if (run.restRoute())
                sendToPlatform(run, owner, billingAddressId, contact);
            else
                keepWebUser(web, owner, contact, marker);
        }
        },
        &run.webFailure);
    // True when nothing failed, which includes an owner with no contacts.
    if (!failure)
        return true;
    reportPulseFailure(ctx, pulseFailureText(marker, QStringLiteral("Pulse customer code: "), owner.custCode, *failure),
                       PulseCount::CustomerBad);
    return false;
}

} // namespace quorvel
