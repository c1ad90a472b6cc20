#include "webdb/WebCustomerValues.h"

#include "core/TextHelpers.h"

#include <QStringList>

namespace quorvel {

ContactName splitContactName(const QString& name)
{
    static const char* const kTitles[] = {"Mr ",  "Mrs ",  "Miss ",  "Ms ",  "Dr ",
                                          "Mr. ", "Mrs. ", "Miss. ", "Ms. ", "Dr. "};
    QString clean = name;
    for (const char* title : kTitles)
        clean.remove(QLatin1String(title), Qt::CaseSensitive);
    const QStringList words = clean.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    return {words.value(0), words.mid(1, 3).join(QLatin1Char(' '))};
}

QString webCountryCode(const QString& code, const QString& defaultCode)
{
    const QString chosen = isBlankText(code) ? defaultCode : code;
    return chosen.toUpper() == QLatin1String("UK") ? QStringLiteral("GB") : chosen;
}

} // namespace quorvel
