// Group-contract files: any bytes either fail to load with a reason and
// give nothing, or give a name and prices read from a document that keeps
// to the limits on outside XML.

#include "FuzzInput.h"
#include "XmlLimitsCheck.h"
#include "twoway/xml/GroupContractXmlFile.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const bool withinLimits = fuzz::loadsWithinLimits(bytes, QStringLiteral("ContractDetails"));
    GroupContractXmlFile file;
    QString reason;
    const bool loaded = file.load(bytes, reason);
    fuzz::require(loaded == withinLimits, "the file and its loader disagree on whether it loads");
    if (!loaded) {
        fuzz::require(!reason.isEmpty(), "a file that does not load gives no reason");
        fuzz::require(file.contractName.isEmpty() && file.prices.isEmpty(), "a file that does not load gives data");
        return 0;
    }
    fuzz::require(qsizetype(file.prices.size()) <= qsizetype(size), "more prices than bytes");
    return 0;
}
