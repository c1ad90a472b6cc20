#include "orders/OrderWriterTable.h"

#include "core/Context.h"
#include "core/Settings.h"
#include "orders/writers/BasdaOrderXml.h"
#include "orders/writers/Clic2XmlOrder.h"
#include "orders/writers/CxmlOrderRequest.h"
#include "orders/writers/HorizonOrderXml.h"
#include "orders/writers/LeoOrderFile.h"
#include "orders/writers/PulseOrderCsv.h"
#include "orders/writers/SagePosting.h"
#include "orders/writers/SqlServerOrderTables.h"

namespace quorvel {

namespace {

// "Pulse": the interface layout when chkUseOpipsInterface is "1", else the
// "PULSE ORDER" layout. Both go into the site's own order folder.
bool writePulse(WriterCall& c)
{
    if (c.ctx.settings.chkUseOpipsInterface == QLatin1String("1"))
        return WriteCsvOrderFile(c.ctx, c.orderId, c.totals.newLineNumber, c.totals.TotalLineNet, c.site.sitePrefix,
                                 c.site.surferCode, c.site.documentPath, c.order, &c.failureDetail);
    return WritePulseOrderCsv(c.ctx, c.orderId, c.totals.newLineNumber, c.totals.TotalLineNet, c.site.surferCode,
                              c.site.documentPath, c.order, &c.failureDetail);
}

// "Progress": the BASDA order document, after the customer file for a
// customer without an account.
bool writeProgress(WriterCall& c)
{
    return WriteBasdaOrderXml(c.ctx, c.orderId, c.totals.newLineNumber, c.site, c.silent, c.order, c.webDatabase,
                              &c.failureDetail, c.ftp);
}

// "Sage": a sales order or invoice posted through the accounting engine.
bool writeSage(WriterCall& c)
{
    return PostSageOrder(c.ctx, c.orderId, c.totals.newLineNumber, c.site.surferCode, c.site.carriageCode, c.silent,
                         c.order, c.site.sitePrefix, &c.failureDetail);
}

// "Vision": the ProfS file to the site's fulfilment server, then the LEO
// file into the site's own order folder.
bool writeVision(WriterCall& c)
{
    return WriteLeoOrderFile(c.ctx, c.orderId, c.totals.newLineNumber, c.site.sitePrefix, c.site.surferCode,
                             c.site.carriageCode, c.site.profsUrl, c.site.profsLogin, c.site.profsPassword,
                             c.site.documentPath, c.silent, c.order, &c.failureDetail, c.ftp);
}

// "Prima": a clic2XML file in the site's order folder.
bool writePrima(WriterCall& c)
{
    const Clic2XmlSite site{c.site.sitePrefix, c.site.surferCode, c.site.carriageCode, c.site.carriageDescription};
    return WriteClic2XmlOrder(c.ctx, c.orderId, c.totals.newLineNumber, site, c.site.documentPath, c.silent, c.order,
                              c.webDatabase, &c.failureDetail);
}

// "Horizon": an order XML file, uploaded when the site has an FTP server.
// The dispatcher calls it for the main order and any additional order.
bool writeHorizon(WriterCall& c)
{
    const HorizonSite site{c.site.sitePrefix, c.site.surferCode, c.site.carriageCode};
    const FtpAccount orderFtp{c.site.ftpAddress, c.site.ftpLogin, c.site.ftpPassword, QString()};
    return WriteHorizonOrderXml(c.ctx, c.orderId, c.totals.newLineNumber, site, c.totals.TotalLineNet,
                                c.totals.TotalLineVAT, c.site.documentPath, orderFtp, c.silent, c.order,
                                c.site.horizonFtp, &c.failureDetail, c.ftp);
}

// "Tharstern": a cXML OrderRequest file in the site's order folder.
bool writeTharstern(WriterCall& c)
{
    return WriteCxmlOrderFile(c.ctx, c.orderId, c.totals.newLineNumber, c.site.surferCode, c.site.documentPath, c.order,
                              &c.failureDetail);
}

// "SM": the header and line rows in the back office's SQL Server database.
bool writeSqlServer(WriterCall& c)
{
    return InsertSqlServerOrder(c.ctx, c.orderId, c.totals.newLineNumber, c.site.sitePrefix, c.order, &c.failureDetail,
                                c.silent, c.sqlServer ? *c.sqlServer : SqlServerAccess{});
}

} // namespace

const OrderWriterTable& orderWriterTable()
{
    static const OrderWriterTable table = {
        {"Progress", writeProgress, "Couldn't send to Progress", "2.8"},
        {"Pulse", writePulse, "Couldn't send to Pulse. Check that the path exists", "2.8"},
        {"Sage", writeSage, "Couldn't send to Sage", "2.8"},
        {"Prima", writePrima, "Couldn't send to Prima", "2.10"},
        {"Vision", writeVision, "Couldn't send to Vision", "2.10.1"},
        {"Horizon", writeHorizon, "Couldn't send to Horizon", "2.10.2", LookupMappingPair},
        {"SM", writeSqlServer, "Couldn't send to Microsoft SQL server", "56.10.2"},
        {"Tharstern", writeTharstern, "Couldn't send to Tharstern. Check that the path exists", "2.8"},
    };
    return table;
}

} // namespace quorvel
