#pragma once
// Every control of the settings window as data: the tirovan.ini line it
// edits, where it sits, its caption, how it shows its setting when the window
// opens and how "Accept" stores it again. Building the window, filling it,
// accepting it and the tests all walk these tables, so a control is bound to
// its line in one place only.

#include "core/SpinnerStep.h"
#include "settings/SettingsCommands.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace quorvel {

// Controls that the window's own code looks at by name.
inline constexpr char kPasscodeBox[] = "txtPasscode";
inline constexpr char kNewPasswordBox[] = "txtNewPassword";
inline constexpr char kDatabaseBox[] = "txtDatabase";
inline constexpr char kNewCustomerPrefixBox[] = "txtNewCustomerPrefix";
inline constexpr char kPrefixPerSiteBox[] = "chkProgressProcessDifferentWebSitesBasedOnAccountPrefix";
inline constexpr char kAccountPrefixButton[] = "cmdUpdateProgressAccountPrefix";
inline constexpr char kApiKeyBox[] = "txtTirovanX(1)";
inline constexpr char kBandPriorityBox[] = "txtPulseBandPriority";
inline constexpr char kContractPriorityBox[] = "txtPulseContractPriority";
// "Sites to Use" (XML 2-way tab) and "2-way Sites to Use" (Progress tab):
// one list of the 2-way sites, shown in both places.
inline constexpr char kXmlSitesBox[] = "txtXmlSitesToUse";
inline constexpr char kProgressSitesBox[] = "txtProgressTwoWayToUse";

// How the opening window shows a setting.
enum class ShowRule {
    None,          // tied to no line
    Text,          // verbatim (text box, combo box, spinner caption)
    Is1,           // ticked when the setting is exactly "1"
    Number,        // the setting as a whole number: 0 clear, 1 ticked, 2 greyed
    NumberOrClear, // as Number; clear when it is not a whole number
    NumberOrKept,  // as Number; the box's design state when it is not one
    Yes,           // ticked when the setting is exactly "Yes"
    Code,          // the plain web-database password as its code
    TaxRate,       // the number as text
    WholeNumber,   // the 16-bit whole number as digits
    Bands,         // box k shows field k+1 of the "|" list
    Option0,       // option (0) chosen when the setting is "1", else (1)
    Option1,       // option (1) chosen when the setting is "1", else (0)
    Fields,        // box k takes field k+1 of the "|" list as a whole number
    Grid,          // edited by the switch-product-codes grid
};

// How "Accept" stores a control.
enum class StoreRule {
    None,        // tied to no line
    Text,        // verbatim
    CountryCode, // verbatim, but "UK" in any letter case becomes "GB"
    OneZero,     // "1" when ticked, "0" otherwise (greyed too)
    Value,       // the box's value as digits: "0", "1" or "2" (greyed)
    YesNo,       // "Yes" when ticked, "No" otherwise
    Code,        // the code without blanks; the plain password rebuilt from it
    TaxRate,     // the number; 20 when the text is not one
    WholeNumber, // the text read as a 16-bit whole number; anything else fails
    Bands,       // every box's text followed by "|"
    Option0,     // "1" when option (0) is chosen, else "0"
    Option1,     // "1" when option (1) is chosen, else "0"
    Fields,      // the boxes' values joined by "|"
    Grid,        // the setting as the grid left it in memory
};

inline constexpr int kSettingsTabCount = 11;

struct WindowControl {
    int tab;             // 0 the main area, 1 to 11 the tabs
    const char* frame;   // the frame it sits in; nullptr for the tab itself
    int line;            // the tirovan.ini line it edits; 0 for none
    const char* name;    // object name; the elements of an array are name(0), name(1), ...
    const char* caption; // label or caption; an array's captions are separated by "|";
                         // nullptr puts the box beside the control before it
    ShowRule shown;
    StoreRule stored;
};

// In the order the window shows them.
const std::vector<WindowControl>& windowControls();
// The control that edits `line`, or nullptr for a line not on the window.
const WindowControl* controlForLine(int line);

// Arrays (bands, option pairs, payment statuses) have one element per caption.
bool isArray(const WindowControl& control);
QStringList elementNames(const WindowControl& control);
QStringList elementCaptions(const WindowControl& control);

struct WindowButton {
    int tab;
    const char* frame;
    const char* name;
    const char* caption;
    SettingsButton button;
};
const std::vector<WindowButton>& windowButtons();

// A spinner and the control whose number it steps (core/SpinnerStep.h).
struct WindowSpinner {
    const char* control;
    const char* spinner;
    SpinnerRule rule;
};
const std::vector<WindowSpinner>& windowSpinners();

// Texts around a control: before and after it on its row, a note under it.
struct ControlTexts {
    const char* control;
    const char* before;
    const char* after;
    const char* note;
};
const std::vector<ControlTexts>& controlTexts();

QString tabCaption(int tab);
// The caption of the frame that holds a tab's own controls; empty for none.
QString looseFrameCaption(int tab);
QString toolTipFor(const QString& name);
// The fixed item list of a combo box.
QStringList comboItems(const QString& name);
// Boxes that hold a password or key: shown in password echo mode.
bool isSecret(const QString& name);

} // namespace quorvel
