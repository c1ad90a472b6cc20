/*
 * Builds the values one site uses in a step of the site walk, taking field i of each per-site list
 * setting. lastXmlSite finds the last site flagged "1" in txtXmlSitesToUse. readSiteValues uses
 * that site with NextXmlSitePrefix to give each site the prefix of the next flagged site.
 * siteIsWalked tells whether a site has a database name or a txtTirovanX1 field.
 */
#include "core/SiteWalk.h"

#include "core/Settings.h"
#include "core/TextHelpers.h"

#include <algorithm>

namespace quorvel {

namespace {

QString field(const QString& list, int i)
{
    return siteField(list, i);
}

// Field i, or field 1 when field i is empty.
QString fieldOrFirst(const QString& list, int i)
{
    // Example: when field 3 of txtDocumentPath is empty, site 3 uses field 1's path.
    QString value = field(list, i);
    return value.isEmpty() ? field(list, 1) : value;
}

} // namespace

SiteValues readSiteValues(const Settings& s, int i, int lastXml)
{
    SiteValues v;
    v.siteNumber = i;
    v.databaseName = field(s.txtDatabase, i);
    v.sitePrefix = field(s.txtPrefix, i);
    v.newCustomerPrefix = field(s.txtNewCustomerPrefix, i);
    v.surferCode = field(s.txtSurferCode, i);
    v.carriageCode = field(s.txtCarriage, i);
    v.carriageDescription = field(s.txtCarriageDescription, i);
    v.twoWayFlag = field(s.txtXmlSitesToUse, i);
    v.ftpAddress = field(s.txtFTPAddress, i);
    v.ftpLogin = field(s.txtFtpLogin, i);
    v.ftpPassword = field(s.txtFtpPassword, i);
    v.webProductPrefixToStrip = field(s.txtWebProductPrefixToStrip, i);
    v.itStore = field(s.txtITStore, i);
    v.profsUrl = field(s.txtProfSURL, i);
    v.profsLogin = field(s.txtProfSLogin, i);
    v.profsPassword = field(s.txtProfSPW, i);
    v.documentPath = fieldOrFirst(s.txtDocumentPath, i);
    v.xml2WayFolder = fieldOrFirst(s.txtXML2WayPath, i);
    // The last flagged site gets no next prefix. Example: with flags "1" at sites 1 and 3 and
    // lastXml 3, site 1 gets site 3's prefix and site 3 gets none. A site past lastXml also gets
    // none, because the search range is then empty.
    v.nextXmlSitePrefix = (i == lastXml) ? QString() : NextXmlSitePrefix(s, i, lastXml);
    // Site 1's files carry no prefix; every later site's files carry its site prefix.
    v.filePrefix = (i == 1) ? QString() : v.sitePrefix;
    v.twoWayFtp = {field(s.txtftp2way0, i), field(s.txtftp2way1, i), field(s.txtftp2way2, i), field(s.txtftp2way3, i)};
    v.horizonFtp = {field(s.txtftpHorizon0, i), field(s.txtftpHorizon1, i), field(s.txtftpHorizon2, i),
                    field(s.txtftpHorizon3, i)};
    v.switchProductCodes = field(s.AdditionalOrderProductCodesToSwitch, i);
    v.additionalOrderPrefix = field(s.txtAdditionalOrderPrefix, i);
    v.additionalOrderAccount = field(s.txtAdditionalOrderAccountNumber, i);
    v.restEndpoint = fieldOrFirst(s.txtTirovanX0, i);
    v.restApiKey = field(s.txtTirovanX1, i);
    // A single number rather than a per-site list, so every site gets the same value.
    v.restBatchSize = s.txtTirovanX2;
    return v;
}

int lastXmlSite(const Settings& s)
{
    int last = 1;
    // Site 1 is always checked; after that the loop runs while txtPrefix has a field, so the
    // prefixes set how many sites there are. With no site flagged, the result stays 1.
    for (int i = 1; i == 1 || !field(s.txtPrefix, i).isEmpty(); ++i) {
        if (field(s.txtXmlSitesToUse, i) == QLatin1String("1"))
            last = i;
    }
    return last;
}

QString NextXmlSitePrefix(const Settings& s, int fromIndex, int toIndex)
{
    // The max keeps j at 1 or above when fromIndex is 0 or negative.
    for (int j = std::max(fromIndex + 1, 1); j <= toIndex; ++j) {
        if (field(s.txtXmlSitesToUse, j) == QLatin1String("1"))
            return field(s.txtPrefix, j);
    }
    return QString();
}

bool siteIsWalked(const Settings& s, int i)
{
    // A site takes part when it has a database name or a txtTirovanX1 field; an empty field means
    // none.
    return !field(s.txtDatabase, i).isEmpty() || !field(s.txtTirovanX1, i).isEmpty();
}

QString storeIdOf(const QString& databaseName)
{
    return GetField(databaseName, 2, QStringLiteral("_"), 1);
}

} // namespace quorvel
