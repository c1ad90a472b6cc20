/*
 * Checks three pure helpers behind the settings window's small controls: the step a spinner takes
 * from the text its box shows, the fallback that keeps priority boxes numeric, and the API key
 * tooltip that shows only the key's first and last character. Spinner limits come from the
 * windowSpinners() table, looked up by spinner name, so each case tests that table's rule and
 * spinStep together.
 */
#include "settings/ControlHandlers.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Looks up a spinner's rule in the window table by exact name. An unknown name throws, which fails
// the test instead of quietly checking some other rule.
const SpinnerRule& ruleOf(const char* spinner)
{
    for (const WindowSpinner& s : windowSpinners())
        if (QLatin1String(s.spinner) == QLatin1String(spinner))
            return s.rule;
    throw std::logic_error("no such spinner");
}

TEST(ControlHandlers, SpinnersStepWithinTheirLimits)
{
    struct Case {
        const char* spinner;
        const char* shown;
        const char* up;
        const char* down;
    };
    // Each case gives the shown text and what one Up press and one Down press leave. As pinned
    // down here, a press is refused only when the value already stands at or past the limit in
    // that direction. Otherwise the full step is taken, even past the limit: on the 0-to-20
    // channel, 19 goes up to 21 and 1 goes down to -1. Text that is not a number, empty text
    // included, comes back unchanged, while 2.5 steps by 1 to 3.5 and 1.5.
    const Case cases[] = {
        {"UpDown1", "1", "2", "1"}, // order interval: never below 1, no upper limit
        {"UpDown1", "5", "6", "4"},
        {"UpDown1", "999", "1000", "998"},
        {"UpDown2", "1", "2", "1"},      // 2-way interval likewise
        {"UpDown3", "0", "1", "0"},      // files per batch: never below 0
        {"UpDown4", "100", "100", "99"}, // REST batch size: 1 to 100
        {"UpDown4", "1", "2", "1"},
        {"UpDown4", "150", "150", "149"},     // typed by hand above the limit
        {"UpDownOPTranValue", "0", "2", "0"}, // channel: steps of 2 within 0 to 20
        {"UpDownOPTranValue", "20", "20", "18"},
        {"UpDownOPTranValue", "19", "21", "17"}, // from a hand-edited file
        {"UpDownOPTranValue", "1", "3", "-1"},
        {"UpDown4", "ten", "ten", "ten"}, // not a number: left as typed
        {"UpDown1", "", "", ""},
        {"UpDown1", "2.5", "3.5", "1.5"},
    };
    // Both directions start from the same shown text, and each failure names the spinner and the
    // text so the case can be found.
    for (const Case& c : cases) {
        const SpinnerRule& rule = ruleOf(c.spinner);
        EXPECT_EQ(spinStep(QString::fromUtf8(c.shown), rule, SpinDirection::Up), QString::fromUtf8(c.up))
            << c.spinner << " " << c.shown;
        EXPECT_EQ(spinStep(QString::fromUtf8(c.shown), rule, SpinDirection::Down), QString::fromUtf8(c.down))
            << c.spinner << " " << c.shown;
    }
}

TEST(ControlHandlers, PriorityBoxesKeepOnlyNumbers)
{
    // Text that is not a number becomes "0", and so does a null string. A decimal such as 2.5 is
    // kept as typed.
    EXPECT_EQ(priorityOrZero(QStringLiteral("abc")), QStringLiteral("0"));
    EXPECT_EQ(priorityOrZero(QString()), QStringLiteral("0"));
    EXPECT_EQ(priorityOrZero(QStringLiteral("2.5")), QStringLiteral("2.5"));
    EXPECT_EQ(priorityOrZero(QStringLiteral("3")), QStringLiteral("3"));
}

TEST(ControlHandlers, ApiKeyTipShowsOnlyTheEnds)
{
    // Only the ends appear, whatever lies between them, semicolon-separated keys included. An
    // empty key leaves both gaps blank but keeps the sentence.
    EXPECT_EQ(apiKeyToolTip(QStringLiteral("abcdef")), QStringLiteral("Beginning: a and ending: f"));
    EXPECT_EQ(apiKeyToolTip(QStringLiteral("key1;key2")), QStringLiteral("Beginning: k and ending: 2"));
    EXPECT_EQ(apiKeyToolTip(QString()), QStringLiteral("Beginning:  and ending: "));
}

} // namespace
} // namespace quorvel
