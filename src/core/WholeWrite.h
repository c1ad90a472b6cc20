#pragma once
// Writing a block to a local file whole. When the disk fills part-way
// through a block, the system takes the part that fits and returns a short
// count without an error of its own, so the device has no reason to give
// ("Unknown error"). Writing on with the rest asks the system again, and it
// then names the cause: "No space left on device". Every local copy the
// program writes goes through here, so that a full disk says so, whichever
// write it met.

#include <QByteArray>
#include <QString>

class QIODevice;

namespace quorvel {

// Writes `size` bytes at `data` to `device`, writing on after a short count.
// Returns "" when all of them went, else the reason: the device's own, or,
// when it took no more and gives none, the lack of space its file system
// reports, or how much it took.
QString writeWhole(QIODevice& device, const char* data, qint64 size);

inline QString writeWhole(QIODevice& device, const QByteArray& bytes)
{
    return writeWhole(device, bytes.constData(), bytes.size());
}

} // namespace quorvel
