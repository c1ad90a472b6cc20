#pragma once
// Fetching the Progress back office's zip archives (GetZippedFiles): every
// "*.zip" of the site's remote folder on the platform's file server is
// downloaded in binary mode into the site's prolink folder and only then
// removed from the server; once all are fetched, each is unpacked into
// prolink (twoway/ArchiveUnpacking.h: nothing lands outside it), an archive
// that carries a split price file ("...accountproducts_replace.split1") is
// forwarded to the split-archive server of platform.ini under the site's
// name, and each unpacked archive is parked in prolink/temp.

#include "core/Status.h"

#include <QString>

namespace quorvel {

struct Context;
class FtpClient;

inline constexpr char kSplitMarkerEnding[] = "accountproducts_replace.split1";

// Fetches and unpacks as above. `baseFolder` is the site's document folder,
// whose "prolink" and "prolink/temp" subfolders must exist; `sitePrefix`
// (the site's database name) goes in front of a forwarded archive's name.
// True when every archive was fetched and unpacked, and also when the
// server is empty or none is set. False, with log lines and the error text,
// when the server cannot be reached, refuses the login or cannot list the
// folder (the caller must then not take files left from earlier runs for
// fresh ones), when an archive could not be fetched (it stays on the
// server), has a name that would leave prolink (not fetched) or could not
// be unpacked (it stays in prolink), and when an archive cannot be parked
// (the archives after it stay in prolink, not unpacked). An entry of an
// archive that would land outside prolink is refused with a log line naming
// it; the rest of that archive is unpacked.
bool GetZippedFiles(Context& ctx, FtpClient& ftp, const QString& server, const QString& login,
                    const QString& password, const QString& baseFolder, const QString& remoteFolder,
                    const QString& sitePrefix);

// Whether a file of baseFolder/prolink ends with the split marker, in any case.
bool HasSplitAccountProductsFile(const QString& baseFolder);

// Deletes every file of baseFolder/prolink that ends with the split marker,
// by the same rule, so the marker of one archive does not make the next one
// split too. Fails, naming it, when one cannot be deleted.
Status DeleteSplitAccountProductsFiles(const QString& baseFolder);

} // namespace quorvel
