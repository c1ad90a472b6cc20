#pragma once
// How the XML link reads the names of the files in a 2-way folder: which
// files a pass takes, and the name under which a processed file waits for
// the next web site when several sites share one folder.

#include <QString>

namespace quorvel {

struct Settings;

enum class XmlFileKind { Products, Customers, Prices };

// "PRD", "CUS" or "PRC".
QString xmlTypeCode(XmlFileKind kind);

// Whether a pass of `kind` takes `name` for the site whose own prefix is
// `ownPrefix`: the name ends in "XML" in any case, and begins with ownPrefix
// and the type code, or (when `plainNames`) with the type code alone, both
// exactly as written.
bool isXmlFileOf(const QString& name, XmlFileKind kind, const QString& ownPrefix, bool plainNames);

// How the 2-way folder of site `siteNumber` is shared with the other sites
// of the XML link. The sites of one folder are the XML sites (2-way flag
// "1", walked as the site walk walks them: site 1, then each following site
// while its prefix is not empty; a site with neither a web database nor a
// REST key, which the walk passes over, is none) whose folder, each site's field of the
// folder setting or field 1 when its own is empty, is the same folder: the
// same canonical path (a trailing "/", "./", "\" for "/" or a symbolic link
// make no other folder). A folder named for more than one XML site is a
// shared folder, however the setting names it.
struct XmlFolderShare {
    // The first XML site of its folder, which takes the plain names (the
    // type code alone at the front) that the back office gives its files;
    // every later site of the folder takes only the files handed on to it
    // under its own prefix, so that a file the first site keeps for another
    // try is never taken past it. A site with a folder of its own does.
    bool plainNames = true;
    // A later XML site works the same folder: a processed file is handed on
    // to it under its prefix (nextPrefix) rather than deleted.
    bool handsOn = false;
    QString nextPrefix;
};
XmlFolderShare xmlFolderShare(const Settings& settings, int siteNumber);

// A folder as the XML link compares folders: its canonical path, or, for a
// folder that does not exist, its absolute path cleaned of "." and "..".
QString canonicalXmlFolder(const QString& folder);

// The name that hands `name` on: nextPrefix, then the name without
// ownPrefix at its front.
QString handedOnName(const QString& name, const QString& ownPrefix, const QString& nextPrefix);

} // namespace quorvel
