/*
 * Name rules for the XML link's two-way files: the type codes, which file a pass takes, and the
 * renamed form under which a file is handed on.
 */
#include "twoway/XmlFileNames.h"

#include "core/Settings.h"

namespace quorvel {

QString xmlTypeCode(XmlFileKind kind)
{
    switch (kind) {
    case XmlFileKind::Products:
        return QStringLiteral("PRD");
    case XmlFileKind::Customers:
        return QStringLiteral("CUS");
    case XmlFileKind::Prices:
        // Prices falls through to the return after the switch, which also answers any value
        // outside the enum.
        break;
    }
    return QStringLiteral("PRC");
}

bool isXmlFileOf(const QString& name, XmlFileKind kind, const QString& ownPrefix)
{
    if (!name.endsWith(QLatin1String("XML"), Qt::CaseInsensitive))
        return false;
    const QString code = xmlTypeCode(kind);
    // With Customers and ownPrefix "A", both "CUS1.XML" and "ACUS1.xml" are taken. "cus1.XML" is
    // not, because the start is compared case-sensitively.
    return name.startsWith(code) || name.startsWith(ownPrefix + code);
}

bool handsOnXmlFiles(const Settings& settings, const QString& folder, bool isLastXmlSite)
{
    return !isLastXmlSite && settings.txtXML2WayPath == folder;
}

QString handedOnName(const QString& name, const QString& ownPrefix, const QString& nextPrefix)
{
    // With own "A" and next "B", "APRD1.XML" becomes "BPRD1.XML". An empty ownPrefix strips
    // nothing, so "PRD1.XML" also becomes "BPRD1.XML".
    const QString rest
        = !ownPrefix.isEmpty() && name.startsWith(ownPrefix) ? name.mid(ownPrefix.size()) : name;
    return nextPrefix + rest;
}

} // namespace quorvel
