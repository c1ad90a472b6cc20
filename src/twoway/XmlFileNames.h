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
// `ownPrefix`: the name ends in "XML" in any case, and begins with the type
// code, or with ownPrefix and the type code, both exactly as written.
bool isXmlFileOf(const QString& name, XmlFileKind kind, const QString& ownPrefix);

// Whether a processed file is handed on rather than finished: this is not
// the last site of the XML link, and every site uses the same folder (the
// whole folder setting is that one folder).
bool handsOnXmlFiles(const Settings& settings, const QString& folder, bool isLastXmlSite);

// The name that hands `name` on: nextPrefix, then the name without
// ownPrefix at its front.
QString handedOnName(const QString& name, const QString& ownPrefix, const QString& nextPrefix);

} // namespace quorvel
