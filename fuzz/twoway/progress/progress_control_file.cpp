// Progress customer control files: any line gives steps whose customers
// have an account and an e-mail address, whose delivery addresses belong to
// the account they are written with, and whose single addresses come one at
// a time. Never a crash.

#include "FuzzInput.h"
#include "core/TextFile.h"
#include "orders/writers/OrderXmlText.h"
#include "twoway/progress/ProgressCustomerGatherer.h"

using namespace quorvel;

namespace {

// Walks every step a batch gave and holds each to the rule of its kind; the first rule broken
// aborts through fuzz::require, so libFuzzer keeps the input.
void check(const QList<ProgressControlStep>& steps)
{
    using Kind = ProgressControlStep::Kind;
    for (const ProgressControlStep& step : steps) {
        switch (step.kind) {
        case Kind::WriteCustomer: {
            fuzz::require(!step.customer.AccountCode.isEmpty(), "a written customer has an account");
            // Blanks are stripped before the test, so an address of only blanks counts as empty,
            // and the text "NULL" is refused as well.
            const QString email = withoutBlanks(step.customer.Email);
            fuzz::require(!email.isEmpty() && email != QLatin1String("NULL"), "a written customer has an e-mail");
            fuzz::require(!step.addresses.isEmpty(), "the address list keeps its unused first element");
            // The loop starts at 1 because element 0 is the unused first element checked above;
            // every later element must carry the customer's own account.
            for (qsizetype i = 1; i < step.addresses.size(); ++i)
                fuzz::require(step.addresses.at(i).AccountCode == step.customer.AccountCode,
                              "delivery addresses go with their own customer");
            break;
        }
        case Kind::MissingEmail:
            fuzz::require(!step.customer.AccountCode.isEmpty(), "a reported customer has an account");
            break;
        case Kind::SendAddress:
            // Two elements: the unused first one and the single address.
            fuzz::require(step.addresses.size() == 2, "a single address goes alone");
            break;
        case Kind::SetAddressDescription:
        case Kind::AddCostCentre:
            fuzz::require(!step.account.contains(QLatin1Char(' ')), "accounts carry no blanks");
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = decodeWindows1252(fuzz::bytesOf(data, size));
    ProgressControlOptions options;
    options.defaultCountryCode = QStringLiteral("GB");
    // The options come from the input's size, so that both title settings and both prefix cases
    // get run: size 7 is odd and 7 % 3 == 1, so it sets both; size 6 sets neither.
    options.firstFieldForAddressTitle = size % 2 == 1;
    if (size % 3 == 1)
        options.accountPrefix = QStringLiteral("A");
    ProgressCustomerGatherer gatherer(options);
    // Splitting on '\n' leaves any '\r' at the end of a line. finish() hands back the steps still
    // held after the last line, and they are checked too.
    for (const QString& line : text.split(QLatin1Char('\n')))
        check(gatherer.take(line));
    check(gatherer.finish());
    return 0;
}
