// Name listings from an FTP server: whatever the server sends, every name
// the XML link's fetch accepts becomes a file directly inside the local
// folder, and no line break or control character reaches a file name.

#include "FuzzInput.h"
#include "adapters/FtpListing.h"
#include "core/OrderFile.h"
#include "twoway/FtpFolderFetch.h"

#include <QDir>
#include <QFileInfo>

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = QStringLiteral("/srv/quorvel/xml2way");
    for (const QString& name : namesInFtpListing(fuzz::bytesOf(data, size))) {
        fuzz::require(!name.isEmpty() && name != QLatin1String(".") && name != QLatin1String(".."),
                      "an empty name, \".\" or \"..\" is listed");
        fuzz::require(!name.contains(QLatin1Char('\n')), "a listed name holds a line feed");
        if (!isFetchableName(name))
            continue;
        const QString path = orderFilePath(folder, name);
        fuzz::require(QFileInfo(path).path() == folder, "an accepted name leaves the folder");
        fuzz::require(QDir::cleanPath(path) == path, "an accepted name changes the path");
        for (const QChar c : name) {
            fuzz::require(c.unicode() >= 0x20 && c.unicode() != 0x7f, "an accepted name holds a control character");
        }
    }
    return 0;
}
