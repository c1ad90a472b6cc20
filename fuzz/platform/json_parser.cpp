// The platform's JSON replies: whatever bytes arrive, the parser gives a tree
// (or no object) and a small error text, and every value of the tree reads
// as text and as a number, as the callers read them.

#include "FuzzInput.h"
#include "platform/JsonParser.h"

using namespace quorvel;

namespace {

void readAll(const JsonValue& value)
{
    (void)value.text();
    (void)value.toDouble();
    (void)value.toBool();
    for (const JsonValue& item : value.items())
        readAll(item);
    for (const JsonMember& member : value.members()) {
        fuzz::require(value.find(member.name) != nullptr, "a member is not found by its own name");
        readAll(member.value);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    JsonParser parser;
    const JsonValue tree = parser.parse(fuzz::bytesView(data, size));
    readAll(tree);
    const qsizetype errorBound = (JsonParser::kMaxErrorLines + 1) * (JsonParser::kMaxErrorLineLength + 5);
    fuzz::require(parser.parserErrors().size() <= errorBound, "the error text is not bounded");
    const JsonValue copy = tree;
    fuzz::require(copy.count() == tree.count(), "a copy holds another number of elements");
    return 0;
}
