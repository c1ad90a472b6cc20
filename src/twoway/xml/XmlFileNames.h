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

// Whether site `siteNumber`, working `folder`, takes the plain names (the
// type code alone at the front), which the back office gives its files:
// in a folder all sites share (the whole folder setting is that folder)
// only the first XML site does, every later one taking only the files
// handed on to it under its own prefix, so that a file the first site keeps
// for another try is never taken past it; a site with a folder of its own
// always does. The first XML site is the lowest of the walk (site 1, then
// each following site while its prefix is not empty) whose 2-way flag is
// "1", or site 1 when none is.
bool takesPlainXmlNames(const Settings& settings, const QString& folder, int siteNumber);

// Whether a processed file is handed on rather than finished: this is not
// the last site of the XML link, and every site uses the same folder (the
// whole folder setting is that one folder).
bool handsOnXmlFiles(const Settings& settings, const QString& folder, bool isLastXmlSite);

// The name that hands `name` on: nextPrefix, then the name without
// ownPrefix at its front.
QString handedOnName(const QString& name, const QString& ownPrefix, const QString& nextPrefix);

} // namespace quorvel
