/*
 * Checked accessors over JsonValue. Each turns an unexpected shape into a JsonReadFailure carrying
 * a readable description, so callers can read members in a straight line and catch the failure
 * once.
 */
#include "platform/JsonMembers.h"

#include "platform/JsonParser.h"
#include "platform/JsonValue.h"

namespace quorvel {

namespace {

QString nameText(std::string_view name)
{
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

} // namespace

JsonValue readWholeReply(const QString& reply)
{
    // parseWholeReply reports through an out string; an empty one means the value is usable.
    QString problem;
    JsonValue parsed = parseWholeReply(reply, problem);
    if (!problem.isEmpty())
        throw JsonReadFailure{problem};
    return parsed;
}

QString memberText(const JsonValue& object, std::string_view name)
{
    const JsonValue& v = object[name];
    // Numbers, booleans and strings all come back through text(); only containers are refused.
    if (v.isArray() || v.isObject())
        throw JsonReadFailure{
            QStringLiteral("The member \"%1\" holds %2 where text is expected")
                .arg(nameText(name), v.isArray() ? QStringLiteral("an array") : QStringLiteral("an object"))};
    return v.text();
}

const JsonValue* memberList(const JsonValue& object, std::string_view name)
{
    const JsonValue& v = object[name];
    // A null value is an accepted empty list and gives nullptr, which callers must check before
    // use.
    if (v.isNull())
        return nullptr;
    if (!v.isArray())
        throw JsonReadFailure{QStringLiteral("The reply has no list \"%1\"").arg(nameText(name))};
    return &v;
}

const JsonValue& objectAt(const JsonValue& list, int position)
{
    const JsonValue& v = list.at(position);
    if (!v.isObject())
        throw JsonReadFailure{QStringLiteral("Element %1 of the reply's list is not an object").arg(position)};
    return v;
}

} // namespace quorvel
