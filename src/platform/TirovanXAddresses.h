#pragma once
// One address of a platform customer kept in step with the back office
// (`ProcessTirovanXAddress`): the customer's addresses are searched page by
// page for this one, which is then created (POST) or updated (PUT).

#include <QString>
#include <cstdint>

namespace quorvel {

struct Context;
struct PlatformOutcome;

// The pages an address search reads at most (100 addresses each): a
// platform whose "last_id" keeps moving with "has_more" true would
// otherwise be paged without end.
inline constexpr int kMaxAddressPages = 500;

// The address as it is sent, every value as the back office gives it.
struct TirovanXAddress {
    QString title; // the address's description on the platform
    QString name;
    QString company;
    QString phone; // only the first 20 characters are sent
    QString line1;
    QString line2;
    QString line3;
    QString city;
    QString state; // county
    QString zip;
    QString country;
    QString code; // the back-office reference of the address
};

// Looks for `address` among the addresses of platform customer
// `webCustomerId`, reading GET /customers/<id>/addresses?limit=100&from_id=N
// from N = 0, then from the page's "last_id" + 1 while "has_more" is true. A
// platform address is the one when (tried in this order, exact comparison,
// null read as ""):
//   1. `knownAddressId` is not empty and equals its "id";
//   2. address.code is not empty and equals its "code";
//   3. address.code is not empty and equals its "seller_reference", which is
//      a number;
//   4. `matchByTitle` and address.title equals its "title";
//   5. its "line_1", "line_2", "line_3", "city", "state", "zip" and "country"
//      all equal the address's.
//
// Not found: POST /customers/<id>/addresses?asd; the result is the new
// address's id, or "" when refused (then, unless `silent`, the message window
// shows "Error returned creating tiroX customer delivery address: ", the code
// and the reply). Found and `onlyCreate` 0: PUT
// /customers/<id>/addresses/<found id>?asd, result "". Found otherwise:
// nothing is sent, result "".
//
// A search that fails sends nothing: a page the platform refused or did not
// answer, a page without its "data" list (or a "data" of null), one that
// cannot be read, one that says there is more but does not move "last_id"
// forward, or a search that would read more than kMaxAddressPages pages.
// Creating the address after such a search could make it
// twice. The failure, like a refused or unanswered PUT or POST, is logged
// with its path and status and goes into `outcome` (TirovanXCall.h), which
// keeps what it held; result "".
QString ProcessTirovanXAddress(Context& ctx, const QString& baseUrl, const QString& apiKey, int32_t webCustomerId,
                               uint8_t onlyCreate, const TirovanXAddress& address, const QString& knownAddressId,
                               bool silent, bool matchByTitle, PlatformOutcome& outcome);

// The body that creates or updates `address`: "{" CR LF, then "title",
// "name", "company", "phone", "line_1", "line_2", "line_3", "city", "state",
// "zip", "country" and "code", all quoted, then "}".
QString tirovanXAddressBody(const TirovanXAddress& address);

} // namespace quorvel
