#pragma once
// Back-office order files: Windows-1252 text that replaces any file of the
// same name in one step, never appended to. The text goes to a temporary file
// in the same folder that is renamed when complete, so a back office never
// sees a half-written order and a failed write leaves nothing behind.

#include "core/Status.h"

#include <QString>

namespace quorvel {

// Whether `name` may be used as a file name inside a folder: not empty, no
// "/" or "\", not "." or "..". Names made from outside data (order ids,
// account codes) are checked before use.
bool isSafeFileName(const QString& name);

// `folder` + "/" + `name`, "\" in the stored folder read as a separator.
QString orderFilePath(const QString& folder, const QString& name);

// Writes `text` into folder/name. Fails, with the cause, when the name is
// not safe, the folder does not exist or the file cannot be written; the
// folder then holds what it held before.
Status writeOrderFile(const QString& folder, const QString& name, const QString& text);

// An order file written in two steps, for a delivery that must send
// something else between writing its file and handing it over: stage()
// writes the whole text under a name the back office never takes (it starts
// with "." and ends ".staged"), publish() then gives it its final name in one
// step, never over a file of that name (one the back office has not yet
// taken). A staged file that is not published is removed when the object
// goes.
class StagedOrderFile {
public:
    StagedOrderFile(QString folder, QString name);
    ~StagedOrderFile();
    StagedOrderFile(const StagedOrderFile&) = delete;
    StagedOrderFile& operator=(const StagedOrderFile&) = delete;

    Status stage(const QString& text);
    Status publish();
    // The final path, as failure texts name it.
    QString path() const;

private:
    QString m_folder;
    QString m_name;
    bool m_staged = false;
};

// Writes folder/name only when no file of that name is there: a file the
// back office has not yet taken is never overwritten. Fails with
// `stillThere` (a sentence saying the order waits) when another file is
// there, else as writeOrderFile does. A file that holds exactly `text`
// already is this order's, handed over by an earlier attempt: success,
// nothing written.
Status writeNewOrderFile(const QString& folder, const QString& name, const QString& text, const QString& stillThere);

} // namespace quorvel
