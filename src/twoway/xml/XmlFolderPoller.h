#pragma once
// The XML link of one web site for one 2-way cycle (ProcessXmlTwoWayFolder):
// fetches the site's remote 2-way folder by FTP, lists the local 2-way folder
// once, and works through its product, customer and price files in three
// passes. A file that was processed is deleted, or handed on under the next
// site's prefix when all sites share one folder and a later site still
// needs it; a file that failed stays for the next cycle.

#include <QString>

#include <functional>

namespace quorvel {

struct Context;
struct SiteValues;
class FtpClient;
class TirovanConnection;

// The imports the passes hand their files to, each given the file's path
// and returning true when the file is done with. One that is not set leaves
// its files in the folder with a log line.
struct XmlFileImports {
    // ImportXmlProductFile: writes over the site's open web-database
    // connection.
    std::function<bool(const QString& path)> products;
    // Asked once per site and cycle before its first product file, with the
    // site's database name: false leaves all its product files where they
    // are (the function says why). Not set: they are always imported.
    std::function<bool(const QString& databaseName)> productsWritable;
    // ImportXmlCustomerFile, given the site's REST endpoint and key ("" for a
    // site on the web database) and the silent flag.
    std::function<bool(const QString& path, const QString& apiEndpoint, const QString& apiKey, bool silent)> customers;
};

class XmlFolderPoller {
public:
    XmlFolderPoller(Context& ctx, TirovanConnection& connection, FtpClient& ftp, XmlFileImports imports);

    // One site's cycle. A site without a REST key has its web database opened
    // first (and closed at the end); when that fails nothing else is done.
    // In a folder two or more XML sites share (however the setting names it,
    // see xmlFolderShare), only the first of them takes the plain names; a
    // later one takes only its own prefix, and a processed file is handed on
    // to the next XML site of that folder, the last deleting it.
    // `isLastXmlSite` (the walk's last XML site) is not needed for that.
    // Product files of a site with a REST key are not read: products go only
    // into a web database, which such a site does not open; they are handed
    // on to a later site of a shared folder, else stay where they are, with
    // a log line. A file whose hand-on name is still taken waits, untouched,
    // for the next cycle; a file whose name holds a control character is
    // refused and stays. A failure of the folder itself (missing, a file
    // that cannot be moved or deleted) ends the cycle with an error report.
    void ProcessXmlTwoWayFolder(const SiteValues& site, bool isLastXmlSite, bool silent);

private:
    Context& m_ctx;
    TirovanConnection& m_connection;
    FtpClient& m_ftp;
    XmlFileImports m_imports;
};

} // namespace quorvel
