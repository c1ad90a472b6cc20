#pragma once
// The Progress link of one web site for one 2-way cycle
// (ProcessProgressTwoWay): the site's zip archives are fetched and unpacked
// into its prolink folder (twoway/progress/ProgressZipTransfer.h), then the folder is
// listed once and walked three times: customer control files
// ("..._control.txt"), then amend price files
// ("..._accountproducts_amend.txt"), then replace price files
// ("..._accountproducts_replace.txt"), names matched in any case. A file is
// deleted only when it was processed by the last 2-way site of its folder:
// sites may share one document folder (named once for all, once for each,
// or in two spellings of one path), and then each processes every file and
// the last of them deletes it, once every site before it that shares the
// folder finished it too; a site whose folder is its own deletes what it
// processed. Any other file stays for the next site and the next cycle.

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

namespace quorvel {

struct Context;
struct SiteValues;
class FtpClient;

// The customer import a control file goes to (processProgressCustomers),
// given the file's path, the site and the silent flag; true when the file
// is done with. Unset, control files stay in the folder with a log line.
using ProgressCustomerImport = std::function<bool(const QString& path, const SiteValues& site, bool silent)>;

// The sites before the last of a folder that finished a file in their
// latest go, by the file's canonical path.
using FinishedProgressFiles = QHash<QString, QSet<int>>;

class ProgressLink {
public:
    ProgressLink(Context& ctx, FtpClient& ftp, ProgressCustomerImport customers);

    // One site's cycle. When the site has an FTP server and the archives
    // could not all be fetched and unpacked, nothing is processed: files in
    // the folder may be left from an earlier run. A replace file is left
    // alone when chkProgressDontProcessReplaceFile is "1", and goes through
    // the slow method when chkProgressUseSlowMethod is "1". A failure of the
    // folder itself (missing, a file that cannot be deleted) ends the cycle
    // with an error report. `isLastSite`: no 2-way site follows in the walk.
    void ProcessProgressTwoWay(const SiteValues& site, bool isLastSite, bool silent);

private:
    Context& m_ctx;
    FtpClient& m_ftp;
    ProgressCustomerImport m_customers;
    FinishedProgressFiles m_finished;
};

} // namespace quorvel
