#pragma once
// The names of the files the Progress link works in its prolink folder,
// matched on their last characters in any case: customer control files,
// amend price files and replace price files.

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

} // namespace quorvel
