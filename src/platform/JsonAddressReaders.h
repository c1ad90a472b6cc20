#pragma once
// The platform's address and customer objects read into a CustomerRecord.
//
// Every member is read the same way: present and not null gives its value as
// text, anything else the empty text; a member that holds an array or an
// object where text is expected is a failure of the read. Both readers
// normalise the country code (upper case, "UK" as "GB", with the country name
// for GB and IE), store "NA" for a postcode that is missing or blank, set
// CustomerStatus "Prospect" and, with chkFormatPostcode "1", give postcodes
// the "OUTWARD INWARD" form (see formatPostcode).

#include "platform/CustomerRecord.h"

#include <QString>

namespace quorvel {

struct Context;
class JsonValue;

// "SW1A1AA" and "sw1a 1aa" -> "SW1A 1AA": blanks removed, upper case, a blank
// before the last three characters. Fewer than five characters are all
// outward part, so "JE24" -> "JE24 " (with its trailing blank).
QString formatPostcode(const QString& postcode);

// One entry of a customer's address list. "line_3" goes onto Address2; the
// postcode is re-formatted only for GB, JE and GG. On a failed read the error
// is logged and an empty record is returned; `failure` (when given) receives
// the description, and stays untouched on success.
CustomerRecord GetJsonAddressInfo(Context& ctx, const JsonValue& address, bool keepBlankParts,
                                  QString* failure = nullptr);

// An order's billing or shipping address, or a customer object. "line_3" goes
// into Address3, and onto Address2 too unless `separateLine3`; every postcode
// is re-formatted under the setting. With `wantBillingId`, the id of the
// object's "default_billing_address" (when it has one) is put into
// `billingAddressId`, which otherwise keeps its value. Failure as above.
CustomerRecord GetJsonCustomerInfo(Context& ctx, const JsonValue& customer, QString& billingAddressId,
                                   bool wantBillingId, bool keepBlankParts, bool separateLine3,
                                   QString* failure = nullptr);

} // namespace quorvel
