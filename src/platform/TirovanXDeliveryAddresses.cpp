/*
 * Reports, without sending anything, each delivery address that the customer push asks for: the
 * description is logged, then handed to the common error reporter.
 */
#include "platform/TirovanXDeliveryAddresses.h"

#include "core/ErrorReporter.h"

namespace quorvel {

void populateTirovanXDeliveryAddreses(Context& ctx, const QString& /*baseUrl*/, const QString& /*apiKey*/,
                                      const QString& deliveryAddressRef, const QString& webCustomerId,
                                      const QString& /*onlyCreateAddresses*/, const QString& /*webSite*/, bool silent)
{
    const QString description =
        QStringLiteral("There is no connection to the back-office customer database: delivery address %1 of web "
                       "customer %2 was not read and not sent")
            .arg(deliveryAddressRef, webCustomerId);
    logStamped(ctx, QLatin1Char(' ') + description);
    QString message;
    // silent is passed through as given, unlike the customer reports, which always run silently.
    ErrorHandlerControl(ctx, description, 0, QStringLiteral("modTirovan_populateTirovanXDeliveryAddreses"), silent,
                        message);
}

} // namespace quorvel
