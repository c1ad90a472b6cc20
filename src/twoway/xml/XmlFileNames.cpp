#include "twoway/xml/XmlFileNames.h"

#include "core/Settings.h"
#include "core/TextHelpers.h"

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
    return QStringLiteral("PRC");
}

bool isXmlFileOf(const QString& name, XmlFileKind kind, const QString& ownPrefix, bool plainNames)
{
    if (!name.endsWith(QLatin1String("XML"), Qt::CaseInsensitive))
        return false;
    const QString code = xmlTypeCode(kind);
    return (plainNames && name.startsWith(code)) || name.startsWith(ownPrefix + code);
}

namespace {

bool isSharedFolder(const Settings& settings, const QString& folder)
{
    return settings.txtXML2WayPath == folder;
}

int firstXmlSite(const Settings& settings)
{
    for (int i = 1; i == 1 || !siteField(settings.txtPrefix, i).isEmpty(); ++i) {
        if (siteField(settings.txtXmlSitesToUse, i) == QLatin1String("1"))
            return i;
    }
    return 1;
}

} // namespace

bool takesPlainXmlNames(const Settings& settings, const QString& folder, int siteNumber)
{
    return !isSharedFolder(settings, folder) || siteNumber == firstXmlSite(settings);
}

bool handsOnXmlFiles(const Settings& settings, const QString& folder, bool isLastXmlSite)
{
    return !isLastXmlSite && isSharedFolder(settings, folder);
}

QString handedOnName(const QString& name, const QString& ownPrefix, const QString& nextPrefix)
{
    const QString rest = !ownPrefix.isEmpty() && name.startsWith(ownPrefix) ? name.mid(ownPrefix.size()) : name;
    return nextPrefix + rest;
}

} // namespace quorvel
