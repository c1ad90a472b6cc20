/*
 * Moves values between the settings in memory and a SettingsForm, one control-table row at a time.
 * formFromSettings applies each row's show rule to its setting line's text, and settingsFromForm
 * applies the store rule and writes the text back through setSettingText, stopping at the first
 * failure. openingForm prepares a copy of the settings before showing: the pulse login, pulse
 * password and tax rate lines come from the file rather than from memory. customerPrefixesComplete
 * and storeNames read the per-site fields of the database and prefix texts.
 */
#include "settings/SettingsForm.h"

#include "core/Context.h"
#include "core/Numbers.h"
#include "core/PasswordScrambling.h"
#include "core/Settings.h"
#include "core/SettingsFile.h"
#include "core/SettingsTable.h"
#include "core/TextHelpers.h"
#include "settings/ControlTable.h"

#include <optional>

namespace quorvel {

namespace {

constexpr int kTaxRateLine = 8;
constexpr int kPulseLoginLine = 45;
constexpr int kPulsePasswordLine = 46;
const QString kBandSeparator = QStringLiteral("|");

const SettingLine& lineOf(const WindowControl& control)
{
    return settingLines()[static_cast<size_t>(control.line - 1)];
}

// A check box takes 0, 1 or 2 (greyed); other texts give nothing, and the
// caller chooses what the box shows instead.
std::optional<int> checkValue(const QString& text)
{
    // A text parseInt16 rejects, or a number outside 0..2 such as 3 or -1, gives no value.
    const auto number = parseInt16(text);
    if (!number || *number < 0 || *number > 2)
        return std::nullopt;
    return *number;
}

int optionChosenForOne(ShowRule rule)
{
    // With Option0 the first box (index 0) is the one a "1" chooses; with Option1 it is the
    // second.
    return rule == ShowRule::Option0 ? 0 : 1;
}

void showSetting(const Settings& settings, const WindowControl& c, SettingsForm& form)
{
    const SettingLine& line = lineOf(c);
    const QString text = settingText(settings, line);
    const QStringList names = elementNames(c);
    const QString& name = names.first();
    switch (c.shown) {
    case ShowRule::Text:
    case ShowRule::TaxRate:
    case ShowRule::WholeNumber:
        form.setText(name, text);
        break;
    case ShowRule::Is1:
        // Only the exact text "1" ticks the box; "01" or " 1" shows it clear.
        form.setValue(name, text == QLatin1String("1") ? 1 : 0);
        break;
    case ShowRule::Number:
    case ShowRule::NumberOrClear:
        // An unreadable or out-of-range value such as "5" shows as 0.
        form.setValue(name, checkValue(text).value_or(0));
        break;
    case ShowRule::NumberOrKept:
        // The box as designed: ticked exactly when the setting's default is "1".
        form.setValue(name, checkValue(text).value_or(checkValue(QString::fromUtf8(line.defaultText)).value_or(0)));
        break;
    case ShowRule::Yes:
        form.setValue(name, text == QLatin1String("Yes") ? 1 : 0);
        break;
    case ShowRule::Code:
        // The code as the file holds it, never one made from the password in
        // memory: processing may have put the fallback password there.
        form.setText(name, text);
        break;
    case ShowRule::Bands:
        for (qsizetype k = 0; k < names.size(); ++k)
            form.setText(names[k], GetField(text, static_cast<int32_t>(k + 1), kBandSeparator));
        break;
    case ShowRule::Option0:
    case ShowRule::Option1: {
        const int one = optionChosenForOne(c.shown);
        // Option1 with text "1" gives chosen 1, ticking names[1] and clearing names[0]; any other
        // text ticks names[0]. Option0 reverses this.
        const int chosen = text == QLatin1String("1") ? one : 1 - one;
        for (int k = 0; k < 2; ++k)
            form.setValue(names[k], k == chosen ? 1 : 0);
        break;
    }
    case ShowRule::Fields:
        for (qsizetype k = 0; k < names.size(); ++k)
            form.setValue(names[k],
                          checkValue(GetField(text, static_cast<int32_t>(k + 1), kBandSeparator)).value_or(0));
        break;
    case ShowRule::None:
    case ShowRule::Grid:
        // These rows put nothing in the form; the grid edits its setting in memory itself.
        break;
    }
}

QString storedText(const SettingsForm& form, const WindowControl& c)
{
    const QStringList names = elementNames(c);
    const QString& name = names.first();
    switch (c.stored) {
    case StoreRule::Text:
    case StoreRule::WholeNumber:
        return form.text(name);
    case StoreRule::CountryCode: {
        const QString code = form.text(name);
        // "UK" in any case, such as "uk", is stored as "GB"; other codes are kept as typed.
        return code.toUpper() == QLatin1String("UK") ? QStringLiteral("GB") : code;
    }
    case StoreRule::OneZero:
        return form.ticked(name) ? QStringLiteral("1") : QStringLiteral("0");
    case StoreRule::Value:
        return QString::number(form.value(name));
    case StoreRule::YesNo:
        return form.ticked(name) ? QStringLiteral("Yes") : QStringLiteral("No");
    case StoreRule::Code:
        // Spaces are dropped, so "1A 2B" is stored as "1A2B".
        return form.text(name).remove(QLatin1Char(' '));
    case StoreRule::TaxRate:
        // A text parseNumber rejects is stored as "20".
        return parseNumber(form.text(name)) ? form.text(name) : QStringLiteral("20");
    case StoreRule::Bands: {
        QString bands;
        for (const QString& box : names)
            bands += form.text(box) + kBandSeparator;
        return bands;
    }
    case StoreRule::Option0:
        return form.ticked(names[0]) ? QStringLiteral("1") : QStringLiteral("0");
    case StoreRule::Option1:
        return form.ticked(names[1]) ? QStringLiteral("1") : QStringLiteral("0");
    case StoreRule::Fields: {
        QStringList values;
        for (const QString& box : names)
            values << QString::number(form.value(box));
        // Joined without a trailing separator: values 1, 0 and 2 give "1|0|2".
        return values.join(kBandSeparator);
    }
    case StoreRule::None:
    case StoreRule::Grid:
        break;
    }
    return QString();
}

} // namespace

SettingsForm formFromSettings(const Settings& settings)
{
    SettingsForm form;
    for (const WindowControl& c : windowControls())
        if (c.line > 0)
            showSetting(settings, c, form);
    return form;
}

SettingsForm openingForm(Context& ctx)
{
    // A copy, so the lines replaced below do not change the settings in memory.
    Settings shown = ctx.settings;
    const QString path = settingsFilePath(ctx.programFolder);
    shown.txtPulseLogin = storedSettingsLine(path, kPulseLoginLine);
    shown.txtPulsePassword = storedSettingsLine(path, kPulsePasswordLine);
    // The order pick-up puts each shop's own rate in memory; the window edits
    // the file's (its default when the file has none it can read).
    const SettingLine& taxRate = settingLines()[kTaxRateLine - 1];
    // When the file's tax-rate text is refused, the line's default is used instead.
    if (!setSettingText(shown, taxRate, storedSettingsLine(path, kTaxRateLine)))
        setSettingText(shown, taxRate, QString::fromUtf8(taxRate.defaultText));
    // This changes the settings in memory, not the copy. The copy was taken earlier, but the
    // option rules treat any text other than "1" as the other option, so the form shows the same
    // either way.
    if (ctx.settings.optStatusToProcess != QLatin1String("1"))
        ctx.settings.optStatusToProcess = QStringLiteral("0");
    return formFromSettings(shown);
}

Status settingsFromForm(const SettingsForm& form, Settings& settings)
{
    // A failure leaves the rows before it already written into the settings.
    for (const WindowControl& c : windowControls()) {
        if (c.line == 0 || c.stored == StoreRule::Grid)
            continue;
        const QString text = storedText(form, c);
        if (c.stored == StoreRule::Code) {
            // A stored code that does not decode is kept as it stands while
            // the box is left alone (the password stays as start-up found
            // it); a code typed into the box must decode.
            const auto plain = unscramblePassword(text);
            if (plain)
                settings.DatabasePassword = *plain;
            else if (text != QString(settings.txtPasscode).remove(QLatin1Char(' ')))
                return Status::failure(QStringLiteral("The \"Tirovan Code\" is not a valid code: it must be "
                                                      "pairs of hexadecimal digits as the code of a password"));
        }
        // A refused text is reported as a whole-number range error, naming the control by its
        // trimmed caption.
        if (!setSettingText(settings, lineOf(c), text))
            return Status::failure(QStringLiteral("\"%1\" is not a whole number from -32768 to 32767")
                                       .arg(QString::fromUtf8(c.caption).trimmed()));
    }
    return Status::success();
}

bool customerPrefixesComplete(const SettingsForm& form)
{
    // Without per-site processing there are no per-site prefixes to check.
    if (!form.ticked(QLatin1String(kPrefixPerSiteBox)))
        return true;
    const QString databases = form.text(QLatin1String(kDatabaseBox));
    const QString prefixes = form.text(QLatin1String(kNewCustomerPrefixBox));
    // Sites are counted from 1 until the first empty database field, and each of them needs a
    // prefix. With two database fields and one prefix field, site 2 fails.
    for (int site = 1; !siteField(databases, site).isEmpty(); ++site)
        if (siteField(prefixes, site).isEmpty())
            return false;
    return true;
}

QStringList storeNames(const QString& prefixes)
{
    QStringList stores;
    // The list stops at the first empty field, so any fields after it are not listed.
    for (int site = 1; !siteField(prefixes, site).isEmpty(); ++site)
        stores << siteField(prefixes, site);
    // With no prefixes the grid still lists one store, "Single Store".
    if (stores.isEmpty())
        stores << QStringLiteral("Single Store");
    return stores;
}

} // namespace quorvel
