/*
 * Formats a listing limit for failure texts and splits an NLST listing into names, line by line.
 */
#include "adapters/FtpListing.h"

#include <QString>

namespace quorvel {

QString ftpListingLimitText(qsizetype limit)
{
    constexpr qsizetype mebibyte = 1024 * 1024;
    // 33554432 gives "32 MiB"; 1299, or a limit of zero or less, gives "... bytes".
    if (limit > 0 && limit % mebibyte == 0)
        return QString::number(limit / mebibyte) + QStringLiteral(" MiB");
    return QString::number(limit) + QStringLiteral(" bytes");
}

QStringList namesInFtpListing(const QByteArray& listing)
{
    QStringList names;
    qsizetype start = 0;
    while (start < listing.size()) {
        qsizetype end = listing.indexOf('\n', start);
        // A last line with no LF runs to the end of the listing.
        if (end < 0)
            end = listing.size();
        QByteArrayView line(listing.constData() + start, end - start);
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line == "." || line == "..")
            continue;
        names << QString::fromUtf8(line);
    }
    return names;
}

} // namespace quorvel
