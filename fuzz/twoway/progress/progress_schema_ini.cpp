// A price folder's schema.ini: whatever it holds, the section added for a
// file makes its head a line of the file, so a second check adds nothing.
// Never a crash.

#include "FuzzInput.h"
#include "twoway/progress/ProgressPriceFile.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray existing = fuzz::bytesOf(data, size);
    const QString fileName = QStringLiteral("site_accountproducts_replace.txt");
    const QByteArray added = progressSchemaAddition(existing, fileName);
    fuzz::require(progressSchemaAddition(existing + added, fileName).isEmpty(), "a section once added is found again");
    return 0;
}
