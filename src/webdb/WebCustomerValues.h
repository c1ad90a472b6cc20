#pragma once
// Values that the customer and address writers derive from a back-office
// record before they write it into the web database.

#include <QString>

namespace quorvel {

struct ContactName {
    QString first;
    QString last;
};

// The web first and last name of a contact name: the titles "Mr ", "Mrs ",
// "Miss ", "Ms ", "Dr " and the same with a point ("Mr. " ...) are removed
// wherever they stand (exact case); the rest is split at single blanks, the
// first word is the first name and words 2 to 4, joined by one blank, the last
// name; further words are dropped.
ContactName splitContactName(const QString& name);

// The country code a web address gets: `defaultCode` when `code` is blank,
// then "UK" (any case) as "GB"; any other code as it stands.
QString webCountryCode(const QString& code, const QString& defaultCode);

} // namespace quorvel
