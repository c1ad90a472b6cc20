#pragma once
// The names of the files the Progress link works in its prolink folder,
// matched on their last characters in any case: customer control files,
// amend price files and replace price files; and the names an archive's
// entry may not take there.

#include <QLatin1String>
#include <QString>

namespace quorvel {

inline const QLatin1String kProgressControlEnding("_control.txt");
inline const QLatin1String kProgressAmendEnding("_accountproducts_amend.txt");
inline const QLatin1String kProgressReplaceEnding("_accountproducts_replace.txt");

inline bool hasProgressEnding(const QString& name, QLatin1String ending)
{
    return name.endsWith(ending, Qt::CaseInsensitive);
}

// Whether the link will work `name` in a later pass, so that a file of that
// name in prolink still waits to be processed. Replace files wait only
// while they are processed at all (`replaceFilesProcessed`).
inline bool isProgressFileToProcess(const QString& name, bool replaceFilesProcessed)
{
    return hasProgressEnding(name, kProgressControlEnding) || hasProgressEnding(name, kProgressAmendEnding)
           || (replaceFilesProcessed && hasProgressEnding(name, kProgressReplaceEnding));
}

inline const QLatin1String kProgressArchiveEnding(".zip");

// Why an archive's entry may not take `name` in prolink, or "": the link's
// own folders (whether they exist yet or not), and archives, which the link
// would take for archives waiting there (or which would replace one).
inline QString prolinkReservedName(const QString& name)
{
    for (const QLatin1String own : {QLatin1String("temp"), QLatin1String("split")}) {
        if (name.compare(own, Qt::CaseInsensitive) == 0)
            return QStringLiteral("it is named like prolink's own folder ") + own;
    }
    if (hasProgressEnding(name, kProgressArchiveEnding))
        return QStringLiteral("it would be taken for an archive waiting in prolink");
    return QString();
}

} // namespace quorvel
