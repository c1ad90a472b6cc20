// Group-contract files: any bytes either fail to load with a reason and
// give nothing, or give a name and prices read from the document.

#include "FuzzInput.h"
#include "twoway/GroupContractXmlFile.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GroupContractXmlFile file;
    QString reason;
    if (!file.load(fuzz::bytesOf(data, size), reason)) {
        fuzz::require(!reason.isEmpty(), "a file that does not load gives no reason");
        fuzz::require(file.contractName.isEmpty() && file.prices.isEmpty(), "a file that does not load gives data");
        return 0;
    }
    fuzz::require(qsizetype(file.prices.size()) <= qsizetype(size), "more prices than bytes");
    return 0;
}
