/*
 * Makes one of the prolink folder's own folders, first moving aside anything that holds its name
 * and is not a folder. makeOwnFolder asks ownFolderNameTaken, renames the entry to a free numbered
 * name beside it, and then, when prolink/temp is a folder, moves it again into temp under a free
 * name. When the folder wanted is temp itself, temp is made in between so that it can receive the
 * entry. Every rename goes through moveName, which refuses any target that is taken. The result
 * says what was in the way and where it went, or what stopped the folder being made.
 */
#include "twoway/progress/ProlinkOwnFolders.h"

#include "core/OrderFile.h"
#include "twoway/FileMoves.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace quorvel {

namespace {

// Moves the name itself, whatever it is (a file, a link, one that leads
// nowhere), never onto a name already taken, not even by such a link.
QString moveName(const QString& from, const QString& to)
{
    const QFileInfo target(to);
    // QFileInfo::exists follows links, so a link that leads nowhere reports false; isSymLink
    // catches that case, so a rename never lands on such a link.
    if (target.exists() || target.isSymLink())
        return QStringLiteral("File already exists: ") + to;
    std::error_code error;
    // std::filesystem::rename acts on the name itself, so a link is moved as a link and its target
    // is left alone.
    std::filesystem::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData(), error);
    if (error)
        return QString::fromStdString(error.message()) + QStringLiteral(": ") + from + QStringLiteral(" -> ") + to;
    return QString();
}

QString described(const QFileInfo& there, const QString& name)
{
    if (!there.isSymLink())
        return QStringLiteral("A file named ") + name;
    const QString link = QStringLiteral("A link named ") + name + QStringLiteral(" to ") + there.symLinkTarget();
    return there.exists() ? link : link + QStringLiteral(", which leads nowhere,");
}

} // namespace

bool ownFolderNameTaken(const QString& prolink, const QString& name)
{
    const QFileInfo there(orderFilePath(prolink, name));
    // isDir follows links, so a link to a folder counts as the folder and is not taken; a link
    // that leads nowhere fails exists but is caught by isSymLink.
    return !there.isDir() && (there.exists() || there.isSymLink());
}

OwnFolderMade makeOwnFolder(const QString& prolink, const QString& name)
{
    OwnFolderMade made;
    const QString folder = orderFilePath(prolink, name);
    if (ownFolderNameTaken(prolink, name)) {
        made.inTheWay = described(QFileInfo(folder), name);
        // Beside it first: the folder in its way may be temp itself.
        const QString aside = orderFilePath(prolink, freeNumberedName({prolink}, name));
        if (const QString problem = moveName(folder, aside); !problem.isEmpty()) {
            made.problem = QStringLiteral("Cannot make the folder ") + folder + QStringLiteral(": ") + made.inTheWay
                           + QStringLiteral(" is in the way and cannot be moved: ") + problem;
            return made;
        }
        made.keptAs = aside;
        const QString temp = orderFilePath(prolink, QStringLiteral("temp"));
        // The move above has just freed the name temp, so the folder is made here to receive what
        // stood in its way; mkpath below then finds it already there.
        if (name == QLatin1String("temp"))
            QDir().mkdir(temp);
        if (QFileInfo(temp).isDir()) {
            const QString kept = orderFilePath(temp, freeNumberedName({temp}, name));
            // A failed second move is not reported: the entry stays beside the folder and keptAs
            // keeps that first path.
            if (moveName(aside, kept).isEmpty())
                made.keptAs = kept;
        }
    }
    // mkpath also succeeds when the folder already exists, as temp does when it was made above.
    if (!QDir().mkpath(folder))
        made.problem = QStringLiteral("Cannot make the folder ") + folder;
    return made;
}

} // namespace quorvel
