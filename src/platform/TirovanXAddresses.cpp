/*
 * Keeps one customer address on the platform in step with the back office. findAddress reads the
 * customer's addresses page by page and tests each one with isMatch. ProcessTirovanXAddress then
 * either POSTs a new address or PUTs the body from tirovanXAddressBody over the one it found. The
 * whole search must finish before anything is written: a search that cannot finish throws
 * SearchFailure or JsonReadFailure, and ProcessTirovanXAddress catches both, records them in the
 * caller's outcome and sends no create.
 */
#include "platform/TirovanXAddresses.h"

#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Numbers.h"
#include "core/Person.h"
#include "core/TextHelpers.h"
#include "platform/JsonAddressReaders.h"
#include "platform/JsonMembers.h"
#include "platform/JsonText.h"
#include "platform/OstrelRequest.h"
#include "platform/TirovanXCall.h"
#include "platform/TirovanXReporting.h"

#include <QStringList>

#include <optional>

namespace quorvel {

namespace {

// Source name given to reportTirovanXError when a reply in ProcessTirovanXAddress cannot be read.
const QString kSource = QStringLiteral("modOstrel_ProcessTirovanXAddress");

// The tests run in the order the header lists, and the first one that holds wins. Example:
// address.code "123" against a platform address with code "ABC" and seller_reference "123" matches
// by the third test. When address.code is empty, neither the code test nor the seller_reference
// test runs.
bool isMatch(const JsonValue& a, const TirovanXAddress& address, const QString& knownAddressId, bool matchByTitle)
{
    if (!knownAddressId.isEmpty() && memberText(a, "id") == knownAddressId)
        return true;
    if (!address.code.isEmpty()) {
        if (memberText(a, "code") == address.code)
            return true;
        // A seller_reference equal to the code counts only when parseNumber accepts it.
        const QString sellerReference = memberText(a, "seller_reference");
        if (sellerReference == address.code && parseNumber(sellerReference))
            return true;
    }
    if (matchByTitle && memberText(a, "title") == address.title)
        return true;
    // Last resort: the seven address fields must all be equal. Name, company, phone, title and
    // code play no part here.
    return memberText(a, "line_1") == address.line1 && memberText(a, "line_2") == address.line2
           && memberText(a, "line_3") == address.line3 && memberText(a, "city") == address.city
           && memberText(a, "state") == address.state && memberText(a, "zip") == address.zip
           && memberText(a, "country") == address.country;
}

// The from_id of the page after `page`, 0 when there is none.
qint64 nextFromId(const JsonValue& page)
{
    // A missing or false "has_more" ends paging with 0, which the search loop reads as "no next
    // page".
    const JsonValue& hasMore = page["has_more"];
    if (!hasMore.hasValue() || !hasMore.toBool())
        return 0;
    bool whole = false;
    // "last_id" is read as text and then converted, so text that is empty or not an integer, such
    // as "12.5", sets whole to false and throws.
    const qint64 lastId = memberText(page, "last_id").toLongLong(&whole);
    if (!whole || lastId < 0)
        throw JsonReadFailure{QStringLiteral("The page's \"last_id\" is not a whole number")};
    // Example: "last_id" 4711 gives from_id 4712, so the next page begins after the last address
    // already read.
    return lastId + 1;
}

// A search that could not be finished: what the outcome gets.
struct SearchFailure {
    // The failed call's fault and reason, passed on unchanged to the caller's outcome.
    PlatformOutcome outcome;
};

// The id of the customer's platform address that is `address`, if any.
// Throws SearchFailure when the platform could not be searched to the end,
// JsonReadFailure when a page cannot be read.
std::optional<QString> findAddress(Context& ctx, const QString& baseUrl, const QString& apiKey,
                                   const QString& addressesPath, const TirovanXAddress& address,
                                   const QString& knownAddressId, bool matchByTitle)
{
    // from_id 0 asks for the first page. 0 is also nextFromId's "no more" value, which ends the
    // loop.
    qint64 fromId = 0;
    int pages = 0;
    do {
        // The count rises before each call, so at most kMaxAddressPages pages of 100 (50,000
        // addresses) are read before this throws.
        if (++pages > kMaxAddressPages) {
            const QString what = QStringLiteral("it says it has more addresses after %1 pages of them: searched no "
                                                "further")
                                     .arg(kMaxAddressPages);
            logStamped(ctx, QLatin1Char(' ') + addressesPath + QLatin1Char(' ') + what);
            throw SearchFailure{unreadableReply(QStringLiteral("GET"), addressesPath, what)};
        }
        const QString path = addressesPath + QStringLiteral("?limit=100&from_id=") + QString::number(fromId);
        const TirovanXReply reply = callTirovanX(ctx, QStringLiteral("GET"), baseUrl, path, apiKey);
        // A refused or unanswered page ends the search. callTirovanX has already logged it.
        if (!reply.ok())
            throw SearchFailure{reply.outcome};
        const JsonValue page = readWholeReply(reply.text);
        const JsonValue* data = memberList(page, "data");
        if (!data)
            throw JsonReadFailure{QStringLiteral("The page of %1 has no \"data\" list").arg(path)};
        // Read before the scan, so an unreadable "has_more" or "last_id" throws even when this
        // page holds the match.
        const qint64 next = nextFromId(page);
        // objectAt is indexed from 1. The first match, on the earliest page, is returned as its
        // "id" text.
        for (int i = 1; i <= data->count(); ++i) {
            const JsonValue& a = objectAt(*data, i);
            if (isMatch(a, address, knownAddressId, matchByTitle))
                return memberText(a, "id");
        }
        // Example: from_id 200 and "last_id" 150 give next 151, which is not past 200, so the
        // search stops. next 0 means done and is exempt.
        if (next != 0 && next <= fromId) {
            // A platform that keeps answering the same page would hold the
            // program here for ever, and a create after it could make the
            // address twice.
            const QString what = QStringLiteral("it says it has more addresses but its \"last_id\" does not "
                                                "move on: searched no further");
            logStamped(ctx, QStringLiteral(" ") + path + QLatin1Char(' ') + what);
            throw SearchFailure{unreadableReply(QStringLiteral("GET"), path, what)};
        }
        fromId = next;
    } while (fromId != 0);
    return std::nullopt;
}

} // namespace

// The phone is cut with left(20), so a shorter phone goes whole. Members are joined by bare
// commas, and the only CR LF comes after the opening brace.
QString tirovanXAddressBody(const TirovanXAddress& a)
{
    const QStringList members = {
        JSONifyString(QStringLiteral("title"), a.title, false),
        JSONifyString(QStringLiteral("name"), a.name, false),
        JSONifyString(QStringLiteral("company"), a.company, false),
        JSONifyString(QStringLiteral("phone"), a.phone.left(20), false),
        JSONifyString(QStringLiteral("line_1"), a.line1, false),
        JSONifyString(QStringLiteral("line_2"), a.line2, false),
        JSONifyString(QStringLiteral("line_3"), a.line3, false),
        JSONifyString(QStringLiteral("city"), a.city, false),
        JSONifyString(QStringLiteral("state"), a.state, false),
        JSONifyString(QStringLiteral("zip"), a.zip, false),
        JSONifyString(QStringLiteral("country"), a.country, false),
        JSONifyString(QStringLiteral("code"), a.code, false),
    };
    return QStringLiteral("{") + kCrLf + members.join(QLatin1Char(',')) + QStringLiteral("}");
}

// Returns an id only after a successful create. Every other path returns "", and errors go into
// `outcome`.
QString ProcessTirovanXAddress(Context& ctx, const QString& baseUrl, const QString& apiKey, int32_t webCustomerId,
                               uint8_t onlyCreate, const TirovanXAddress& address, const QString& knownAddressId,
                               bool silent, bool matchByTitle, PlatformOutcome& outcome)
{
    const QString addressesPath = QStringLiteral("/customers/%1/addresses").arg(webCustomerId);
    try {
        const std::optional<QString> found = findAddress(ctx, baseUrl, apiKey, addressesPath, address, knownAddressId,
                                                         matchByTitle);
        // Built once here, because both the POST and the PUT send it.
        const QString body = tirovanXAddressBody(address);
        if (!found) {
            const QString path = addressesPath + QStringLiteral("?asd");
            const TirovanXReply reply = callTirovanX(ctx, QStringLiteral("POST"), baseUrl, path, apiKey, body);
            if (reply.ok()) {
                QString failure;
                // The id comes from GetJsonAddressInfo. When it reports a reading failure, an
                // unreadable-reply outcome is added, but the id it gave is still returned.
                const QString id = GetJsonAddressInfo(ctx, readWholeReply(reply.text), false, &failure).WebAddressId;
                if (!failure.isEmpty())
                    outcome.add(unreadableReply(QStringLiteral("POST"), path, failure));
                return id;
            }
            outcome.add(reply.outcome);
            // The message window appears only for a refused create, never for a PUT or a failed
            // search.
            if (!silent)
                ctx.person.ShowFendrelMsgBox(QStringLiteral("Error returned creating tiroX customer delivery address: ")
                                                 + address.code + kCrLf + kCrLf
                                                 + (reply.text.isEmpty() ? reply.outcome.reason : reply.text),
                                             QLatin1String(kProgramTitle), false, false);
            return QString();
        }
        // A nonzero onlyCreate leaves a found address untouched.
        if (onlyCreate == 0) {
            const TirovanXReply reply = callTirovanX(ctx, QStringLiteral("PUT"), baseUrl,
                                                     addressesPath + QLatin1Char('/') + encodeUrlValue(*found)
                                                         + QStringLiteral("?asd"),
                                                     apiKey, body);
            // An ok PUT adds nothing, because add ignores ok outcomes.
            outcome.add(reply.outcome);
        }
        return QString();
    } catch (const SearchFailure& f) {
        outcome.add(f.outcome);
        return QString();
    } catch (const JsonReadFailure& f) {
        // A reply that cannot be read is reported and recorded as Failed.
        const QString context = QStringLiteral("Error in the address search of web customer %1").arg(webCustomerId);
        reportTirovanXError(ctx, kSource, context, f.description);
        outcome.add(PlatformOutcome::failure(PlatformFault::Failed, context + QStringLiteral(": ") + f.description));
        return QString();
    }
}

} // namespace quorvel
