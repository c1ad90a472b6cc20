/*
 * Small file helpers for the 2-way links that never replace a file: a move that stops at an
 * existing target, a comparison read in 64 KiB pieces, and a search for a numbered name free in
 * every folder given. freeNumberedName and isNumberedFormOf both split names through
 * stemAndEnding, so a name the first hands out is one the second recognises.
 */
#include "twoway/FileMoves.h"

#include "core/OrderFile.h"

#include <QFile>
#include <QFileInfo>

namespace quorvel {

namespace {

// "stem" and ".ext" of a name; the ending is empty when there is no "."
// after the first character.
std::pair<QString, QString> stemAndEnding(const QString& name)
{
    // The last dot counts: "a.b.xml" gives "a.b" and ".xml"; a leading dot (".cfg", dot 0) stays
    // part of the stem.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {name, QString()};
    return {name.left(dot), name.mid(dot)};
}

bool takenInAny(const QStringList& folders, const QString& name)
{
    for (const QString& folder : folders) {
        const QFileInfo there(orderFilePath(folder, name));
        // A link whose target is gone fails exists() but still holds the name, so isSymLink counts
        // it as taken too.
        if (there.exists() || there.isSymLink())
            return true;
    }
    return false;
}

} // namespace

QString moveFileKeepingOthers(const QString& from, const QString& to)
{
    if (QFile::exists(to))
        return QStringLiteral("File already exists: ") + to;
    QFile file(from);
    if (!file.rename(to))
        return file.errorString() + QStringLiteral(": ") + from + QStringLiteral(" -> ") + to;
    return QString();
}

bool filesHoldTheSameBytes(const QString& a, const QString& b)
{
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) || first.size() != second.size())
        return false;
    constexpr qint64 kPiece = 64 * 1024;
    while (!first.atEnd()) {
        const QByteArray mine = first.read(kPiece);
        if (mine.isEmpty() && first.error() != QFileDevice::NoError)
            return false;
        // The second file must give the same bytes for each piece of the first; atEnd afterwards
        // catches a second file that grew since the size check.
        if (second.read(mine.size()) != mine)
            return false;
    }
    return second.atEnd();
}

QString freeNumberedName(const QStringList& folders, const QString& name)
{
    if (!takenInAny(folders, name))
        return name;
    const auto [stem, ending] = stemAndEnding(name);
    // No upper bound: with "order.xml" and "order_1.xml" taken, n reaches 2 and "order_2.xml" is
    // returned.
    for (qint64 n = 1;; ++n) {
        const QString numbered = stem + QLatin1Char('_') + QString::number(n) + ending;
        if (!takenInAny(folders, numbered))
            return numbered;
    }
}

bool isNumberedFormOf(const QString& candidate, const QString& name)
{
    if (candidate == name)
        return true;
    const auto [stem, ending] = stemAndEnding(name);
    const QString start = stem + QLatin1Char('_');
    // The length test demands at least one digit, so "order_.xml" is not a numbered form of
    // "order.xml" while "order_12.xml" is.
    if (!candidate.startsWith(start) || !candidate.endsWith(ending) || candidate.size() <= start.size() + ending.size())
        return false;
    for (qsizetype i = start.size(); i < candidate.size() - ending.size(); ++i) {
        const char16_t c = candidate.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace quorvel
