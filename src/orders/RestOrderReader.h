#pragma once
// Reads one order of the platform's REST API, already parsed, into the order
// records, so the dispatcher and the back-office writers treat it exactly
// like an order read from the web database: the header with its payment,
// shipping, tax and discount, the lines (position 1 on), the billing and
// shipping addresses and the customer's account and company.

#include "orders/OrderRecords.h"

#include <QString>

namespace quorvel {

struct Context;
class Clock;
class JsonValue;

// Fills `order` and `totals` from `thisOrder`. The records should be fresh:
// the reader sets PaymentStatus only for an accepted payment entry,
// PayMethod and CreditCardAuthCode only when there is a payment entry,
// DeliveryMethod only when there is a shipping entry and DepartmentCode only
// for the back office "Prima" (which asks the platform for the ordering
// user's department through `baseUrl` and `apiKey`).
//
// A refused payment, a payment without a status and an order without lines
// set `errorText` to their own texts; any other failure (a required member
// null, absent or of the wrong kind, a 1000th line, a division by zero) ends
// the read with "Error tracking (<step>) " CR LF and the cause. Either way
// `success` is set false (it is never set true) and the records hold what was
// read so far. `useAddressLine3` keeps "line_3" of the addresses out of
// Address2. `itStoreFlag` is not used on this road.
void PopulateTiroXOrderFromJson(Context& ctx, const JsonValue& thisOrder, OrderTotals& totals, bool& success,
                                QString& errorText, const QString& prefixToStrip, const QString& itStoreFlag,
                                OrderRecords& order, const QString& baseUrl, const QString& apiKey,
                                bool useAddressLine3);

// Whether daylight-saving time is in force now, by the clock's time zone.
bool IsDaylightSavingTime(const Clock& clock);

} // namespace quorvel
