// Line 2 of tirovan.ini, the scrambled web-database password: any text
// either reads as a password or is refused, and a password read from it
// scrambles back to the same text (in upper-case hex).

#include "FuzzInput.h"
#include "core/PasswordScrambling.h"
#include "core/TextFile.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The line arrives as Windows-1252 text.
    const QString stored = decodeWindows1252(fuzz::bytesOf(data, size));
    const std::optional<QString> plain = unscramblePassword(stored);
    if (!plain)
        return 0;
    QString scrambled;
    if (scramblePassword(*plain, scrambled))
        fuzz::require(scrambled == stored.toUpper(), "a password does not scramble back to its stored text");
    return 0;
}
