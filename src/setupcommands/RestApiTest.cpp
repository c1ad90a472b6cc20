// The REST key test: each site's raw answer to an order request.

#include "setupcommands/ConnectionTests.h"
#include "setupcommands/RestSites.h"

#include "core/Context.h"
#include "core/Person.h"
#include "platform/OstrelCalls.h"
#include "settings/SettingsForm.h"

namespace quorvel {

// Sites are walked while the key list has fields, so a site whose key is
// empty is passed over and the sites after it are still tested.
void cmdTestTirovanXAPIKey_Click(Context& ctx, const SettingsForm& shown)
{
    int16_t batch = 0;
    if (Status s = restBatch(shown, batch); !s) {
        ctx.person.showMessage(s.errorText());
        return;
    }
    const int count = int(shown.text(QStringLiteral("txtTirovanX(1)")).count(QLatin1Char(';')));
    int site = 1;
    QString endpoint = restEndpoint(shown, site);
    QString key = restKey(shown, site);
    do {
        if (!endpoint.isEmpty() && !key.isEmpty()) {
            const QString reply = GetUnProcessedOrders(ctx, endpoint, key, batch, false, QStringLiteral("0"));
            ctx.person.ShowFendrelMsgBox(reply, QString(), false, false);
        }
        ++site;
        endpoint = restEndpoint(shown, site);
        key = restKey(shown, site);
    } while (!(site > count + 1 && key.isEmpty()));
}

} // namespace quorvel
