#pragma once
// Writing the members of the JSON bodies that the REST client sends.

#include <QString>

namespace quorvel {

// One member: the name in double quotes as it stands, ":", then the value.
// In the value "\" "/" and the double quote are escaped with a backslash,
// CR LF becomes "\r" (as the platform has always received it), a lone CR
// "\r", tab "\t", LF "\n", and any other control character \u00xx; nothing
// else is escaped. The value is put in double quotes unless `raw` is true
// (numbers and the words true and false).
QString JSONifyString(const QString& name, const QString& value, bool raw);

} // namespace quorvel
