/*
 * Decides which files of a 2-way folder an XML pass of a site takes, and under which name a
 * processed file is handed on to the next site sharing that folder. Folders are compared through
 * canonicalXmlFolder. xmlFolderShare walks the sites to learn whether an earlier XML site shares
 * the folder, which takes plain names from this site, and which later site receives the files
 * handed on.
 */
#include "twoway/xml/XmlFileNames.h"

#include "core/Settings.h"
#include "core/SiteWalk.h"
#include "core/TextHelpers.h"

#include <QDir>
#include <QFileInfo>

namespace quorvel {

QString xmlTypeCode(XmlFileKind kind)
{
    switch (kind) {
    case XmlFileKind::Products:
        return QStringLiteral("PRD");
    case XmlFileKind::Customers:
        return QStringLiteral("CUS");
    case XmlFileKind::Prices:
        break;
    }
    // Prices, and any value outside the named cases, give "PRC".
    return QStringLiteral("PRC");
}

bool isXmlFileOf(const QString& name, XmlFileKind kind, const QString& ownPrefix, bool plainNames)
{
    if (!name.endsWith(QLatin1String("XML"), Qt::CaseInsensitive))
        return false;
    const QString code = xmlTypeCode(kind);
    // Only the "XML" ending ignores case. With ownPrefix "B", "BPRD1.xml" is taken, while
    // "PRD1.xml" is taken only when plainNames is set.
    return (plainNames && name.startsWith(code)) || name.startsWith(ownPrefix + code);
}

namespace {

// The folder of site `i`: its field of the folder setting, or field 1.
QString folderOf(const Settings& settings, int i)
{
    const QString own = siteField(settings.txtXML2WayPath, i);
    return own.isEmpty() ? siteField(settings.txtXML2WayPath, 1) : own;
}

} // namespace

QString canonicalXmlFolder(const QString& folder)
{
    const QFileInfo info(normalizeSeparators(folder));
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so the cleaned absolute path is
    // used instead.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

XmlFolderShare xmlFolderShare(const Settings& settings, int siteNumber)
{
    XmlFolderShare share;
    const QString folder = folderOf(settings, siteNumber);
    if (folder.isEmpty())
        return share;
    const QString mine = canonicalXmlFolder(folder);
    // Site 1 is always checked, and each later site only while its prefix field is set; the first
    // matching later site ends the walk.
    for (int i = 1; i == 1 || !siteField(settings.txtPrefix, i).isEmpty(); ++i) {
        // A site the walk passes over never takes a file handed on to it.
        if (i == siteNumber || siteField(settings.txtXmlSitesToUse, i) != QLatin1String("1")
            || !siteIsWalked(settings, i))
            continue;
        const QString theirs = folderOf(settings, i);
        if (theirs.isEmpty() || canonicalXmlFolder(theirs) != mine)
            continue;
        if (i < siteNumber) {
            share.plainNames = false;
        } else {
            share.handsOn = true;
            share.nextPrefix = siteField(settings.txtPrefix, i);
            break;
        }
    }
    return share;
}

QString handedOnName(const QString& name, const QString& ownPrefix, const QString& nextPrefix)
{
    // "APRD1.XML" with own prefix "A" and next prefix "B" becomes "BPRD1.XML"; a name that lacks
    // the own prefix just gets "B" in front.
    const QString rest = !ownPrefix.isEmpty() && name.startsWith(ownPrefix) ? name.mid(ownPrefix.size()) : name;
    return nextPrefix + rest;
}

} // namespace quorvel
