/*
 * Text helpers for batch statements: collationKey decomposes by NFKD, drops non-spacing marks and
 * trailing spaces, then case-folds ("Café " becomes "cafe"); repeatedRow joins `rows` copies with
 * ", ", so 3 copies of "(?, ?)" give "(?, ?), (?, ?), (?, ?)".
 */
#include "webdb/BatchStatementText.h"

namespace quorvel {

QString collationKey(const QString& text)
{
    QString folded;
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    folded.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            folded += c;
    }
    while (folded.endsWith(QLatin1Char(' ')))
        folded.chop(1);
    return folded.toCaseFolded();
}

QString repeatedRow(const QString& row, qsizetype rows)
{
    QString text;
    text.reserve(rows * (row.size() + 2));
    for (qsizetype i = 0; i < rows; ++i) {
        if (i > 0)
            text += QStringLiteral(", ");
        text += row;
    }
    return text;
}

} // namespace quorvel
