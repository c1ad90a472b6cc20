#include "adapters/FtpListing.h"

#include <QString>

namespace quorvel {

QStringList namesInFtpListing(const QByteArray& listing)
{
    QStringList names;
    for (QByteArray line : listing.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line == "." || line == "..")
            continue;
        names << QString::fromUtf8(line);
    }
    return names;
}

} // namespace quorvel
