#pragma once
// Fetching the Progress back office's zip archives (GetZippedFiles): every
// "*.zip" of the site's remote folder on the platform's file server is
// downloaded in binary mode into the site's prolink folder and only then
// removed from the server, once the copy is whole (twoway/FtpFolderFetch.h:
// as long as the server said, still that long there, and readable to its
// end as an archive); then each archive waiting in prolink (those fetched
// now, and any an earlier run left there) is unpacked into prolink on its
// own (twoway/progress/ArchiveUnpacking.h: nothing lands outside it) and
// parked in prolink/temp. An archive that carries a split price file
// ("...accountproducts_replace.split1") goes to the split-archive server of
// platform.ini under the site's name instead; it waits in prolink/split
// until that server has taken it, and is parked after.
//
// Each archive stands alone: one that cannot be fetched, unpacked or parked
// holds back no other. Names meet without loss: an archive whose name is
// parked already is another export under that name and is parked under a
// free numbered name beside it; one with the same bytes as an archive
// parked under its name is that archive come again, and is dropped. An
// archive is kept (on the server, in prolink or in prolink/split) until
// what it carries has landed:
//  - a name the server lists that would leave prolink, an archive not yet
//    whole on the server, and one that cannot be transferred stay on the
//    server, with a log line; so does an archive whose name still waits in
//    prolink, unless it holds the same bytes (then it is dropped there);
//  - an archive that cannot be unpacked for want of the folder (a full
//    disk, no permission) or parked stays in prolink, with none of its
//    files left there, and is unpacked again next cycle;
//  - an archive with a control or price file whose name is still waiting
//    in prolink to be processed stays in prolink, not unpacked, until that
//    file is done with, so an older export's data is never replaced before
//    it landed;
//  - a split archive the split-archive server did not take waits in
//    prolink/split for the next cycle.
// An archive that is itself at fault (it cannot be read to its end, it has
// too many entries, or entries of it are refused: names that would leave
// prolink or that the link keeps for itself, links, names taken by a
// folder, entries past the zip limits) is unpacked as far as it can be and
// parked like the others, with a log line naming each refusal, so that it
// is kept but not unpacked again. Something an older version left in
// prolink under the name temp or split that is not a folder is moved into
// prolink/temp and the folder made (twoway/progress/ProlinkOwnFolders.h).

#include "core/Status.h"

#include <QString>

namespace quorvel {

struct Context;
class FtpClient;

inline constexpr char kSplitMarkerEnding[] = "accountproducts_replace.split1";

// Fetches and unpacks as above. `baseFolder` is the site's document folder,
// whose "prolink" and "prolink/temp" subfolders must exist ("prolink/split"
// is made when needed, and either is made where something else took its
// name); `sitePrefix` (the site's database name) goes in
// front of a forwarded archive's name. True when the files in prolink may
// be processed: every archive was unpacked, or held back for a reason of
// its own (one that cannot be fetched or is not whole yet stays on the
// server); also when the server is empty or none is set. False, with log
// lines and the error text, when the server cannot be reached, refuses the
// login, cannot list the folder or stops answering part way (the caller
// must then not take files left from earlier runs for fresh ones), when an
// archive could not be unpacked for want of the folder (it stays in
// prolink), and when an unpacked archive cannot be parked.
bool GetZippedFiles(Context& ctx, FtpClient& ftp, const QString& server, const QString& login, const QString& password,
                    const QString& baseFolder, const QString& remoteFolder, const QString& sitePrefix);

// Whether a file of baseFolder/prolink ends with the split marker, in any case.
bool HasSplitAccountProductsFile(const QString& baseFolder);

// Deletes every file of baseFolder/prolink that ends with the split marker,
// by the same rule, so the marker of one archive does not make the next one
// split too. Fails, naming it, when one cannot be deleted.
Status DeleteSplitAccountProductsFiles(const QString& baseFolder);

} // namespace quorvel
