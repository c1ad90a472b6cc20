#pragma once
// Reading the members of the platform's replies that a flow depends on. A
// reply that lacks one, or holds something else there, is a failure of the
// read: the routine that reads it catches JsonReadFailure at its own border,
// reports it and returns its failure value; it never travels further.

#include "platform/JsonValue.h"

#include <QString>

#include <string_view>

namespace quorvel {

struct JsonReadFailure {
    QString description;
};

// A reply of the platform read whole. Throws when it was cut short or nested
// too deep, with the parser's first error.
JsonValue readWholeReply(const QString& reply);

// The member's value as text: "" when absent or null. Throws when it holds an
// array or an object.
QString memberText(const JsonValue& object, std::string_view name);

// The array member `name`: nullptr when it is null. Throws when it is absent
// or no array.
const JsonValue* memberList(const JsonValue& object, std::string_view name);

// The object at 1-based `position` of `list`. Throws when it is no object.
const JsonValue& objectAt(const JsonValue& list, int position);

} // namespace quorvel
