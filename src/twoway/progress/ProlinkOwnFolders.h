#pragma once
// The prolink folder's own folders, temp (where unpacked archives are
// parked) and split (where split archives wait to be forwarded). Something
// else under such a name (a file an older version unpacked from an archive,
// a link, one that leads nowhere) would stop every archive from being parked
// for good; it may hold data, so it is never deleted: it is moved into temp
// under a free name, and the folder is made.

#include <QString>

namespace quorvel {

struct OwnFolderMade {
    QString problem;  // what stopped it, naming the paths; "" when the folder is there
    QString inTheWay; // what was found in the way ("A file named split"); "" when nothing
    QString keptAs;   // where that now is, when something was in the way and was moved
};

// Whether something that is not a folder (or a link to one) takes the name
// `name` in `prolink`.
bool ownFolderNameTaken(const QString& prolink, const QString& name);

// Makes `prolink`/`name`, first moving aside whatever is in its way: into
// `prolink`/temp when that is (or can now be) a folder, else beside it in
// prolink under a free name.
OwnFolderMade makeOwnFolder(const QString& prolink, const QString& name);

} // namespace quorvel
