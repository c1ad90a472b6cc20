// The platform's answers as the program sorts them: whatever status and body
// arrive, each kind of call gets one kind back, only a 2xx status can be the
// named success, and the platform's own word never counts as a refused key.

#include "FuzzInput.h"
#include "platform/PlatformAnswer.h"

#include <QString>

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes pick the status, from 0 to 599; the rest is the body.
    const int status = (data[0] << 8 | data[1]) % 600;
    const QString reply = QString::fromUtf8(fuzz::bytesOf(data + 2, size - 2));
    const bool keyRefused = status == 401 || status == 403;
    for (const NamedSuccess success :
         {NamedSuccess::StatusPrefix, NamedSuccess::WholeReply, NamedSuccess::StatusMember}) {
        const PlatformFault fault = sortPlatformAnswer(status, reply, success);
        fuzz::require(fault != PlatformFault::None || (status >= 200 && status <= 299),
                      "an answer without a 2xx status is taken for success");
        fuzz::require(fault != PlatformFault::None || isNamedSuccess(reply, success),
                      "an answer that is not the named success is taken for it");
        fuzz::require((fault == PlatformFault::Down) == keyRefused, "a refused key and a dead platform disagree");
        fuzz::require(fault != PlatformFault::Refused || isPlatformRefusal(reply),
                      "a refusal that is not the platform's own word");
    }
    (void)platformAnswerStatus(status, reply.left(200));
    return 0;
}
