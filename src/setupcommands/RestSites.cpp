/*
 * Picks each REST site's values out of the tirovanX tab's boxes through siteField by site number:
 * the endpoint falls back to site 1's field, the key has none, and the one batch box serves every
 * site.
 */
#include "setupcommands/RestSites.h"

#include "core/Numbers.h"
#include "core/TextHelpers.h"
#include "settings/SettingsForm.h"

namespace quorvel {

QString restEndpoint(const SettingsForm& shown, int site)
{
    const QString endpoints = shown.text(QStringLiteral("txtTirovanX(0)"));
    const QString own = siteField(endpoints, site);
    return own.isEmpty() ? siteField(endpoints, 1) : own;
}

QString restKey(const SettingsForm& shown, int site)
{
    return siteField(shown.text(QStringLiteral("txtTirovanX(1)")), site);
}

Status restBatch(const SettingsForm& shown, int16_t& batch)
{
    const std::optional<double> number = parseNumber(shown.text(QStringLiteral("txtTirovanX(2)")));
    // A box that is not a number counts as 10, and a number too large for 16 bits, such as 40000,
    // fails.
    const std::optional<int16_t> whole = toInt16(number.value_or(10));
    if (!whole)
        return Status::failure(QStringLiteral("Overflow"));
    batch = *whole;
    return Status::success();
}

} // namespace quorvel
