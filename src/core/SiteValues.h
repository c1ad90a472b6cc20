#pragma once
// The values of one web site for one step of the site walk: each per-site
// setting's field for that site, read once by the processing clock and the
// manual runs and handed to every route and link the site takes part in.

#include <QString>
#include <cstdint>

namespace quorvel {

struct FtpAccount {
    QString server;
    QString login;
    QString password;
    QString folder; // remote folder
};

struct SiteValues {
    int siteNumber = 1; // counted from 1

    QString databaseName;            // txtDatabase
    QString sitePrefix;              // txtPrefix
    QString newCustomerPrefix;       // txtNewCustomerPrefix
    QString surferCode;              // txtSurferCode
    QString carriageCode;            // txtCarriage
    QString carriageDescription;     // txtCarriageDescription
    QString twoWayFlag;              // txtXmlSitesToUse ("1" = takes part in 2-way links)
    QString ftpAddress;              // txtFTPAddress
    QString ftpLogin;                // txtFtpLogin
    QString ftpPassword;             // txtFtpPassword
    QString webProductPrefixToStrip; // txtWebProductPrefixToStrip
    QString itStore;                 // txtITStore
    QString profsUrl;                // txtProfSURL
    QString profsLogin;              // txtProfSLogin
    QString profsPassword;           // txtProfSPW
    QString documentPath;            // txtDocumentPath (field 1 when empty)
    QString xml2WayFolder;           // txtXML2WayPath (field 1 when empty)
    QString nextXmlSitePrefix;       // prefix of the next site that uses the XML link
    QString filePrefix;              // "" for site 1, the site prefix for later sites
    FtpAccount twoWayFtp;            // txtftp2way0..3
    FtpAccount horizonFtp;           // txtftpHorizon0..3
    QString switchProductCodes;      // AdditionalOrderProductCodesToSwitch
    QString additionalOrderPrefix;   // txtAdditionalOrderPrefix
    QString additionalOrderAccount;  // txtAdditionalOrderAccountNumber
    QString restEndpoint;            // txtTirovanX0 (field 1 when empty)
    QString restApiKey;              // txtTirovanX1
    int16_t restBatchSize = 100;     // txtTirovanX2, the same for every site
};

} // namespace quorvel
