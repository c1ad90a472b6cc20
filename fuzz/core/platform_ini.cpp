// platform.ini: any bytes give the values of the known keys and a list of
// the lines that are wrong, never a crash.

#include "FuzzInput.h"
#include "core/PlatformConfig.h"
#include "core/PlatformConfigFile.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PlatformConfig config;
    (void)readPlatformConfigText(fuzz::bytesOf(data, size), config);
    return 0;
}
