/*
 * Builds the three two-way links from one context and one web-database connection, and forwards
 * each processing call to its link unchanged. The XML poller and the Progress link share the one
 * FTP client member. The Progress link reaches customer imports through a callback into the
 * ProgressCustomers member.
 */
#include "twoway/TwoWayLinkSet.h"

#include "twoway/xml/CustomerXmlImport.h"
#include "twoway/xml/ProductXmlImport.h"

namespace quorvel {

namespace {

// The imports of the XML link's product and customer files, over the
// program's shared web-database connection.
XmlFileImports xmlImports(Context& ctx, TirovanConnection& connection)
{
    XmlFileImports imports;
    // The lambdas keep ctx and connection by reference, so the imports can be used only while both
    // still exist.
    imports.products = [&ctx, &connection](const QString& path) { return ImportXmlProductFile(ctx, connection, path); };
    imports.productsWritable = [&ctx](const QString& databaseName) { return productFilesWritable(ctx, databaseName); };
    imports.customers =
        [&ctx, &connection](const QString& path, const QString& apiEndpoint, const QString& apiKey, bool silent) {
        return ImportXmlCustomerFile(ctx, connection, path, apiEndpoint, apiKey, silent);
    };
    return imports;
}

} // namespace

// Members are built in declaration order. m_ftp comes before both links that take it, and
// m_progressCustomers comes before m_progress, whose callback calls into it. Reordering the
// members in the header would hand out unbuilt objects.
TwoWayLinkSet::TwoWayLinkSet(Context& ctx, TirovanConnection& connection)
    : m_xml(ctx, connection, m_ftp, xmlImports(ctx, connection)), m_progressCustomers(ctx, connection),
      m_progress(ctx, m_ftp,
                 [this](const QString& path, const SiteValues& site,
                        bool silent) { return m_progressCustomers.processProgressCustomers(path, site, silent); }),
      m_pulse(ctx, connection)
{
}

void TwoWayLinkSet::ProcessXmlTwoWayFolder(const SiteValues& site, bool isLastXmlSite, bool silent)
{
    m_xml.ProcessXmlTwoWayFolder(site, isLastXmlSite, silent);
}

void TwoWayLinkSet::ProcessProgressTwoWay(const SiteValues& site, bool isLastXmlSite, bool silent)
{
    m_progress.ProcessProgressTwoWay(site, isLastXmlSite, silent);
}

void TwoWayLinkSet::ProcessPulseTwoWay(const SiteValues& site, bool silent)
{
    m_pulse.ProcessPulseTwoWay(site, silent);
}

} // namespace quorvel
