// The settings window on its widgets, offscreen: controls found by object
// name, Accept and Cancel, the small handlers and the command hooks.

#include "core/AppState.h"
#include "settings/SettingsAccept.h"
#include "settings/SettingsCommands.h"
#include "settings/SettingsDialog.h"
#include "settings/SettingsDialogOpener.h"
#include "settings/SettingsFixture.h"
#include "settings/SettingsForm.h"
#include "settings/UpDownSpinner.h"
#include "support/AnotherAccountsFile.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <optional>

namespace quorvel {
namespace {

using testing::TestProgram;

// The screen size that the layout tests resize the window to.
const QSize kSmallScreen(1366, 768);

// Finds the table entry owning an element name, array elements included; returns null when no
// control has that name.
const WindowControl* controlForName(const QString& name)
{
    for (const WindowControl& c : windowControls())
        if (elementNames(c).contains(name))
            return &c;
    return nullptr;
}

// Finds a child by object name and type, recording a non-fatal failure when it is absent. The
// result can still be null, so callers that go on must check it.
template <typename T = QWidget>
T* find(QWidget& window, const QString& name)
{
    T* w = window.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}

// QPushButton::click runs the clicked handlers before it returns, so effects can be checked on the
// next line.
void click(QWidget& window, const char* button)
{
    find<QPushButton>(window, QLatin1String(button))->click();
}

// setText emits textChanged but not textEdited, so handlers tied to textEdited need that signal
// sent by hand.
void type(QWidget& window, const char* box, const QString& text)
{
    find<QLineEdit>(window, QLatin1String(box))->setText(text);
}

TEST(SettingsDialog, AcceptWritesTheFileAndMarksTheSettingsChanged)
{
    TestProgram p;
    // Answering no with a null opener leaves defaults in place without opening a window, before
    // the dialog under test is built.
    p.person.defaultAnswer = false;
    ReadSettingsFile(p.ctx, nullptr);
    p.person.questions.clear();
    SettingsDialog dialog(p.ctx);
    // A new user: the window says that there is no file yet, and that it
    // shows defaults.
    ASSERT_EQ(p.person.messages.size(), 1);
    EXPECT_EQ(p.person.messages.takeFirst(),
              QStringLiteral("There is no tirovan.ini yet: every setting shows its default value, and \"Accept\" "
                             "creates the file with what the window shows."));
    auto* notice = find<QLabel>(dialog, QStringLiteral("lblLinesNotRead"));
    EXPECT_FALSE(notice->isHidden());
    EXPECT_EQ(notice->text(), QStringLiteral("There is no tirovan.ini yet: every setting shows its default value."));
    EXPECT_EQ(dialog.objectName(), QStringLiteral("frmParameters"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Parameter Setup"));
    type(dialog, "txtPasscode", QStringLiteral("07 27 47"));
    click(dialog, "cmdAccept");

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(p.state.SettingsChanged);
    EXPECT_EQ(p.settings.DatabasePassword, QStringLiteral("abc"));
    EXPECT_EQ(p.person.messages, QStringList{QLatin1String(kSettingsSavedMessage)});
    const QByteArray bytes = testing::readFileBytes(settingsFilePath(p.folder()));
    EXPECT_TRUE(bytes.startsWith("Quorvel\r\n072747\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), 176);

    // The next start reads what was saved, without asking.
    TestProgram again;
    // A second program on the same folder reads the saved file. An empty question list means
    // start-up found nothing to ask about.
    again.ctx.programFolder = p.folder();
    ReadSettingsFile(again.ctx, nullptr);
    EXPECT_TRUE(again.person.questions.isEmpty());
    EXPECT_EQ(again.settings.DatabasePassword, QStringLiteral("abc"));
}

// A line start-up could not read costs that line alone: the window opens on
// every other line as the file holds it, names the unread line in a message
// and a notice, and "Accept" changes nothing else in the file.
TEST(SettingsDialog, AnUnreadableLineCostsOnlyThatLine)
{
    TestProgram p;
    QStringList lines = testing::canonicalLines();
    lines[8 - 1] = QStringLiteral("17,5");
    testing::writeIni(p, testing::iniBytes(lines));
    p.person.defaultAnswer = false;
    ReadSettingsFile(p.ctx, nullptr);
    ASSERT_EQ(p.person.questions.size(), 1);

    SettingsDialog dialog(p.ctx);
    ASSERT_EQ(p.person.messages.size(), 1);
    EXPECT_TRUE(p.person.messages.first().contains(
        QStringLiteral("line 8 \"Default Tax Rate\" (tab \"Progress, Prima, Pulse, Vision, Sage, Horizon\"): "
                       "\"17,5\" is not a number")));
    auto* notice = find<QLabel>(dialog, QStringLiteral("lblLinesNotRead"));
    EXPECT_FALSE(notice->isHidden());
    EXPECT_TRUE(notice->text().endsWith(QStringLiteral(": 8")));
    // The unreadable line shows 20, while every other box shows the file.
    EXPECT_EQ(find<QLineEdit>(dialog, QStringLiteral("txtDefaultTaxRate"))->text(), QStringLiteral("20"));

    click(dialog, "cmdAccept");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    lines[8 - 1] = QStringLiteral("20");
    for (int n = 1; n <= kSettingsLineCount; ++n)
        EXPECT_EQ(testing::lineOnDisk(p, n), lines.at(n - 1)) << n;
}

// A tirovan.ini that is there but could not be read (one of another
// account with mode 0600, a folder in its place) is never replaced: the
// window says that it exists and why it could not be read, and "Accept"
// refuses, saying why, while the window stays open to be looked at. The file
// keeps its bytes and its owner.
TEST(SettingsDialog, AFileThatCouldNotBeReadIsNeverReplaced)
{
    // In one case the file is made to belong to another account; in the other a folder stands at
    // its path. Each must survive opening, a typed edit and a refused Accept.
    const struct {
        const char* name;
        bool folder;
        const char* reason;
    } cases[] = {{"a file of another account, mode 0600", false, "Permission denied"},
                 {"a folder in its place", true, "file to open is a directory"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestProgram p;
        p.person.defaultAnswer = false;
        const QString path = settingsFilePath(p.folder());
        const QByteArray bytes = testing::iniBytes(testing::canonicalLines());
        if (c.folder)
            ASSERT_TRUE(QDir().mkpath(path));
        else
            testing::writeIni(p, bytes);
        // The owner is read while the other account holds the file, and read again after the block
        // closes, to show that Accept never recreated it.
        long owner = -1;
        {
            // The optional lets the folder case skip giving the file to another account; the
            // object is destroyed when the block ends.
            std::optional<testing::AnotherAccountsFile> other;
            if (!c.folder)
                other.emplace(path);
            owner = testing::ownerOf(path);
            ReadSettingsFile(p.ctx, nullptr);
            SettingsDialog dialog(p.ctx);
            ASSERT_EQ(p.person.messages.size(), 1);
            EXPECT_TRUE(p.person.messages.takeFirst().startsWith(
                QStringLiteral("tirovan.ini exists but could not be read: %1.").arg(QLatin1String(c.reason))));
            auto* notice = find<QLabel>(dialog, QStringLiteral("lblLinesNotRead"));
            EXPECT_FALSE(notice->isHidden());
            EXPECT_TRUE(notice->text().startsWith(
                QStringLiteral("tirovan.ini exists but could not be read (%1)").arg(QLatin1String(c.reason))))
                << notice->text().toStdString();

            // A typed server shows that the refusal keeps the edit out of memory as well as out of
            // the file.
            type(dialog, "txtServer", QStringLiteral("typed.example"));
            click(dialog, "cmdAccept");
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            EXPECT_FALSE(p.state.SettingsChanged);
            ASSERT_EQ(p.person.messages.size(), 1);
            EXPECT_TRUE(p.person.messages.first().startsWith(
                QStringLiteral("tirovan.ini exists but cannot be read (%1): Quorvel will not replace it")
                    .arg(QLatin1String(c.reason))))
                << p.person.messages.first().toStdString();
            EXPECT_NE(p.settings.txtServer, QStringLiteral("typed.example"));
        }
        EXPECT_EQ(testing::ownerOf(path), owner);
        if (c.folder)
            EXPECT_TRUE(QFileInfo(path).isDir());
        else
            EXPECT_EQ(testing::iniOnDisk(p), bytes);
        // No ".tmp" file, hidden or not, is left in the folder after the refused save.
        EXPECT_EQ(QDir(p.folder()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")), QStringList());
    }
}

TEST(SettingsDialog, ACompleteFileShowsNoNotice)
{
    TestProgram p;
    testing::startWith(p, testing::canonicalLines());
    SettingsDialog dialog(p.ctx);
    EXPECT_TRUE(find<QLabel>(dialog, QStringLiteral("lblLinesNotRead"))->isHidden());
    EXPECT_TRUE(p.person.messages.isEmpty());
}

// "Sites to Use" (XML 2-way tab) and "2-way Sites to Use" (Progress tab) are
// one list: typing into either changes both, and a site ticked in the XML
// box still takes part after the program starts again.
TEST(SettingsDialog, BothSitesToUseBoxesHoldTheListTheWalkUses)
{
    TestProgram p;
    QStringList lines = testing::canonicalLines();
    // Both sites lines start at all zeros, so any 1 seen later comes from the typing.
    lines[72 - 1] = QStringLiteral("0;0;0");
    lines[121 - 1] = QStringLiteral("0;0;0");
    testing::startWith(p, lines);
    SettingsDialog dialog(p.ctx);
    auto* xml = find<QLineEdit>(dialog, QStringLiteral("txtXmlSitesToUse"));
    auto* progress = find<QLineEdit>(dialog, QStringLiteral("txtProgressTwoWayToUse"));
    // setText fires textChanged, and the other box follows at once, in either direction.
    xml->setText(QStringLiteral("1;0;0"));
    EXPECT_EQ(progress->text(), QStringLiteral("1;0;0"));
    progress->setText(QStringLiteral("1;0;1"));
    EXPECT_EQ(xml->text(), QStringLiteral("1;0;1"));
    xml->setText(QStringLiteral("0;1;0"));
    click(dialog, "cmdAccept");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // Both lines receive the text last typed into either box.
    EXPECT_EQ(testing::lineOnDisk(p, 72), QStringLiteral("0;1;0"));
    EXPECT_EQ(testing::lineOnDisk(p, 121), QStringLiteral("0;1;0"));

    TestProgram again;
    again.ctx.programFolder = p.folder();
    ReadSettingsFile(again.ctx, nullptr);
    EXPECT_EQ(again.settings.txtXmlSitesToUse, QStringLiteral("0;1;0"));
}

TEST(SettingsDialog, NewPasswordIsScrambledOrRefused)
{
    TestProgram p;
    ReadSettingsFile(p.ctx, nullptr);
    SettingsDialog dialog(p.ctx);
    p.person.messages.clear(); // no file yet: defaults shown
    type(dialog, "txtNewPassword", QStringLiteral("\u00ff"));
    click(dialog, "cmdAccept");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(p.state.SettingsChanged);
    EXPECT_FALSE(QFile::exists(settingsFilePath(p.folder())));
    ASSERT_EQ(p.person.messages.size(), 1);
    EXPECT_TRUE(p.person.messages.first().contains(QStringLiteral("more than two hex digits")));

    // Typing a password shows its code at once.
    auto* password = find<QLineEdit>(dialog, QStringLiteral("txtNewPassword"));
    password->setText(QStringLiteral("Secret1"));
    // setText does not emit textEdited, so the signal is sent by hand to run the handler that
    // fills the code box.
    emit password->textEdited(password->text());
    EXPECT_EQ(find<QLineEdit>(dialog, QStringLiteral("txtPasscode"))->text(), QStringLiteral("26574748878864"));
    click(dialog, "cmdAccept");
    EXPECT_TRUE(p.state.SettingsChanged);
    EXPECT_EQ(p.settings.txtPasscode, QStringLiteral("26574748878864"));
    EXPECT_EQ(p.settings.DatabasePassword, QStringLiteral("Secret1"));
}

// Typing a new password and clearing it again gives back the code the box
// held before, so "Accept" keeps the stored password.
TEST(SettingsDialog, ClearingTheNewPasswordRestoresTheCode)
{
    TestProgram p;
    testing::startWith(p, testing::canonicalLines()); // the code of "abc"
    SettingsDialog dialog(p.ctx);
    auto* password = find<QLineEdit>(dialog, QStringLiteral("txtNewPassword"));
    auto* code = find<QLineEdit>(dialog, QStringLiteral("txtPasscode"));
    // S, then Se, back to S, then empty. The final empty text must restore the code from before
    // the first keystroke, not the code of S.
    for (const QString& typed : {QStringLiteral("S"), QStringLiteral("Se"), QStringLiteral("S"), QString()}) {
        password->setText(typed);
        emit password->textEdited(typed);
    }
    EXPECT_EQ(code->text(), QStringLiteral("072747"));
    click(dialog, "cmdAccept");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(testing::lineOnDisk(p, 2), QStringLiteral("072747"));
    EXPECT_EQ(p.settings.DatabasePassword, QStringLiteral("abc"));
}

TEST(SettingsDialog, CancelLeavesTheFileButKeepsAGridUpdate)
{
    TestProgram p;
    testing::startWith(p, testing::canonicalLines());
    const QByteArray before = testing::iniOnDisk(p);
    SettingsDialog dialog(p.ctx);
    // Cancel must drop the code and server edits, while the grid's Update writes to memory at once
    // and is kept.
    type(dialog, "txtPasscode", QStringLiteral("0A0B0C"));
    type(dialog, "txtServer", QStringLiteral("elsewhere"));
    auto* stores = find<QComboBox>(dialog, QStringLiteral("cmbAddtionalOrdersSwitchProductCodes"));
    // setCurrentIndex does not emit activated, so the signal is sent by hand to load store 1 into
    // the grid.
    stores->setCurrentIndex(1);
    emit stores->activated(1);
    click(dialog, "cmdAddProductCode");
    click(dialog, "cmdUpadteAdditionalOrdersSwitchProductCodes");
    // The value is taken after Update and before Cancel, so the later check shows that Cancel did
    // not undo it.
    const QString afterUpdate = p.settings.AdditionalOrderProductCodesToSwitch;
    click(dialog, "cmdcancel");

    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(p.state.SettingsChanged);
    EXPECT_EQ(p.settings.DatabasePassword, QStringLiteral("abc"));
    EXPECT_NE(p.settings.txtServer, QStringLiteral("elsewhere"));
    EXPECT_EQ(testing::iniOnDisk(p), before);
    EXPECT_EQ(p.settings.AdditionalOrderProductCodesToSwitch, afterUpdate);
    EXPECT_TRUE(p.person.messages.isEmpty());
}

TEST(SettingsDialog, EveryControlOfTheTableIsOnTheWindow)
{
    TestProgram p;
    testing::startWith(p, testing::canonicalLines());
    SettingsDialog dialog(p.ctx);
    // Every element of the table must be on the window with the type its prefix implies: txt a
    // line edit (in password mode only when isSecret says so), chk a check box, opt a radio
    // button, lbl a label. Any tooltip the table gives must be set.
    for (const WindowControl& c : windowControls()) {
        for (const QString& name : elementNames(c)) {
            QWidget* w = find(dialog, name);
            // find has already recorded a missing widget, so the loop goes on and reports every
            // missing name, not only the first.
            if (!w)
                continue;
            const std::string n = name.toStdString();
            if (name.startsWith(QLatin1String("txt"))) {
                ASSERT_NE(qobject_cast<QLineEdit*>(w), nullptr) << n;
                EXPECT_EQ(qobject_cast<QLineEdit*>(w)->echoMode(),
                          isSecret(name) ? QLineEdit::Password : QLineEdit::Normal)
                    << n;
            } else if (name.startsWith(QLatin1String("chk"))) {
                EXPECT_NE(qobject_cast<QCheckBox*>(w), nullptr) << n;
            } else if (name.startsWith(QLatin1String("opt"))) {
                EXPECT_NE(qobject_cast<QRadioButton*>(w), nullptr) << n;
            } else if (name.startsWith(QLatin1String("lbl"))) {
                EXPECT_NE(qobject_cast<QLabel*>(w), nullptr) << n;
            }
            if (!toolTipFor(name).isEmpty()) {
                EXPECT_EQ(w->toolTip(), toolTipFor(name)) << n;
            }
        }
    }
    auto* tabs = find<QTabWidget>(dialog, QStringLiteral("SSActiveTabs1"));
    ASSERT_EQ(tabs->count(), kSettingsTabCount);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Progress, Prima, Pulse, Vision, Sage, Horizon"));
    // Tab text index 10 is the eleventh page. Table tabs count from 1, with 0 for the main area,
    // while the tab widget counts from 0.
    EXPECT_EQ(tabs->tabText(10), QStringLiteral("tirovanX Settings"));
    for (const char* combo : {"cmbSystem", "cmbODBC", "cmbSage"}) {
        auto* box = find<QComboBox>(dialog, QLatin1String(combo));
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        EXPECT_EQ(items, comboItems(QLatin1String(combo))) << combo;
    }
    // Opening the canonical file selects "25" in this combo box.
    EXPECT_EQ(find<QComboBox>(dialog, QStringLiteral("cmbSage"))->currentText(), QStringLiteral("25"));
    for (const WindowButton& b : windowButtons())
        EXPECT_FALSE(find(dialog, QLatin1String(b.name))->isEnabled()) << b.name; // no commands given
    for (const WindowSpinner& s : windowSpinners())
        find<UpDownSpinner>(dialog, QLatin1String(s.spinner));
    find(dialog, QStringLiteral("lstProductCodes"));
}

TEST(SettingsDialog, AcceptingTheWidgetsAsOpenedGivesTheSameFile)
{
    TestProgram p;
    testing::startWith(p, testing::canonicalLines());
    const QByteArray before = testing::iniOnDisk(p);
    SettingsDialog dialog(p.ctx);
    // The checks below confirm the greyed box, the set radio button and the last array box before
    // Accept writes the file back unchanged.
    EXPECT_EQ(find<QCheckBox>(dialog, QStringLiteral("chkXMLOnlyCreateAddresses"))->checkState(),
              Qt::PartiallyChecked); // a stored 2 shows greyed
    EXPECT_TRUE(find<QRadioButton>(dialog, QStringLiteral("optStatusToProcess(1)"))->isChecked());
    EXPECT_EQ(find<QLineEdit>(dialog, QStringLiteral("txtPulseSpicersPriceBands(8)"))->text(), QStringLiteral("N"));
    click(dialog, "cmdAccept");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(testing::iniOnDisk(p), before);
}

TEST(SettingsDialog, SmallHandlers)
{
    TestProgram p;
    QStringList lines = testing::canonicalLines();
    lines[135 - 1] = QStringLiteral("0");
    lines[125 - 1] = QStringLiteral("20");
    testing::startWith(p, lines);
    SettingsDialog dialog(p.ctx);

    auto* channel = find<QLabel>(dialog, QStringLiteral("lblOPTranValue"));
    auto* spinner = find<UpDownSpinner>(dialog, QStringLiteral("UpDownOPTranValue"));
    // At 20, Up changes nothing and Down steps by 2 to 18, as spinStep's table gives.
    spinner->upButton()->click();
    EXPECT_EQ(channel->text(), QStringLiteral("20"));
    spinner->downButton()->click();
    EXPECT_EQ(channel->text(), QStringLiteral("18"));
    auto* batch = find<QLineEdit>(dialog, QStringLiteral("txtTirovanX(2)"));
    EXPECT_EQ(batch->text(), QStringLiteral("50"));
    // The batch box holds 50 in the canonical file, and Up gives 51.
    find<UpDownSpinner>(dialog, QStringLiteral("UpDown4"))->upButton()->click();
    EXPECT_EQ(batch->text(), QStringLiteral("51"));

    auto* prefixes = find<QCheckBox>(dialog, QLatin1String(kPrefixPerSiteBox));
    auto* update = find<QPushButton>(dialog, QLatin1String(kAccountPrefixButton));
    // The button's frame holds nothing else, so the frame hides and shows together with it as the
    // box is ticked and unticked.
    EXPECT_TRUE(update->isHidden());
    EXPECT_TRUE(update->parentWidget()->isHidden()); // its frame holds nothing else
    prefixes->click();
    EXPECT_FALSE(update->isHidden());
    EXPECT_FALSE(update->parentWidget()->isHidden());
    prefixes->click();
    EXPECT_TRUE(update->isHidden());
    EXPECT_TRUE(update->parentWidget()->isHidden());

    auto* key = find<QLineEdit>(dialog, QLatin1String(kApiKeyBox));
    // The tooltip follows the key text as it changes.
    key->setText(QStringLiteral("abcdef"));
    EXPECT_EQ(key->toolTip(), QStringLiteral("Beginning: a and ending: f"));

    auto* priority = find<QLineEdit>(dialog, QLatin1String(kContractPriorityBox));
    priority->setText(QStringLiteral("abc"));
    // The check runs when editing finishes (the signal is emitted here by hand) and turns text
    // that is not a number into "0".
    emit priority->editingFinished();
    EXPECT_EQ(priority->text(), QStringLiteral("0"));
}

TEST(SettingsDialog, AccountPrefixButtonShowsWhenTheFileTicksItsBox)
{
    TestProgram p;
    testing::startWith(p, testing::canonicalLines()); // line 135 is "1"
    SettingsDialog dialog(p.ctx);
    EXPECT_FALSE(find(dialog, QLatin1String(kAccountPrefixButton))->isHidden());
}

struct RecordingCommands : SettingsCommands {
    // Declines only the upload test; for every other button it records the button, the database
    // box text it was given and the previous prefix.
    bool handles(SettingsButton button) const override { return button != SettingsButton::UploadTest; }
    void run(SettingsButton button, const SettingsCommandInput& input) override
    {
        ran << button;
        databases << input.shown.text(QLatin1String(kDatabaseBox));
        previousPrefixes << input.previousNewCustomerPrefix;
    }
    QList<SettingsButton> ran;
    QStringList databases;
    QStringList previousPrefixes;
};

TEST(SettingsDialog, ButtonsCallTheirCommandsWithTheControlsAsTheyStand)
{
    TestProgram p;
    testing::startWith(p, testing::canonicalLines());
    RecordingCommands commands;
    SettingsDialog dialog(p.ctx, &commands);
    EXPECT_FALSE(find(dialog, QStringLiteral("Command3"))->isEnabled());
    // The typed database reaches both commands before any Accept. The previous prefix stays the
    // file's "P1;P2" even with "NEW" typed.
    type(dialog, "txtDatabase", QStringLiteral("typed_1"));
    type(dialog, "txtNewCustomerPrefix", QStringLiteral("NEW"));
    click(dialog, "cmdTest");
    click(dialog, "cmdUpdateProgressAccountPrefix");
    EXPECT_EQ(commands.ran,
              (QList<SettingsButton>{SettingsButton::TestConnection, SettingsButton::UpdateAccountPrefixes}));
    EXPECT_EQ(commands.databases, (QStringList{QStringLiteral("typed_1"), QStringLiteral("typed_1")}));
    EXPECT_EQ(commands.previousPrefixes, (QStringList{QStringLiteral("P1;P2"), QStringLiteral("P1;P2")}));
}

// The scroll area `w` stands in: the main area or its tab's page.
QScrollArea* areaOf(QWidget* w)
{
    // Walks up the parents to the nearest scroll area; returns null when none encloses the widget.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p))
            return area;
    return nullptr;
}

// `w` can be seen and used as the window stands: shown, inside the window
// and inside the visible part of its scroll area, and not covered.
void expectShownWhole(QDialog& dialog, QWidget* w, const std::string& name)
{
    EXPECT_TRUE(w->isVisible()) << name;
    // The widget's rectangle in dialog coordinates must lie whole inside the dialog.
    const QRect inWindow(w->mapTo(&dialog, QPoint(0, 0)), w->size());
    EXPECT_TRUE(dialog.rect().contains(inWindow)) << name << " lies outside the window";
    if (QScrollArea* area = areaOf(w)) {
        // The same rectangle in viewport coordinates must lie inside the viewport, so no part is
        // scrolled out of sight.
        const QRect inView(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(area->viewport()->rect().contains(inView)) << name << " lies outside the visible part of its area";
    }
    // childAt returns the top-most child at that point, so anything other than the widget or one
    // of its children means the centre is covered.
    QWidget* atCentre = dialog.childAt(w->mapTo(&dialog, w->rect().center()));
    EXPECT_TRUE(atCentre == w || w->isAncestorOf(atCentre)) << name << " is covered";
}

// The controls and buttons of `tab` (0 the main area), by object name.
QStringList namesOn(int tab)
{
    // Controls and buttons go by their own tab. A spinner follows the tab of the control it steps,
    // which controlForName must find.
    QStringList names;
    for (const WindowControl& c : windowControls())
        if (c.tab == tab)
            names << elementNames(c);
    for (const WindowSpinner& s : windowSpinners())
        if (controlForName(QLatin1String(s.control))->tab == tab)
            names << QLatin1String(s.spinner);
    for (const WindowButton& b : windowButtons())
        if (b.tab == tab)
            names << QLatin1String(b.name);
    return names;
}

// On a 1366x768 screen, common on office PCs and remote desktops, the whole
// window fits: Accept and Cancel in sight, every tab on the bar, and every
// control and button of the main area and of each tab can be scrolled into
// sight whole and is covered by nothing. With QUORVEL_SCREENSHOTS naming a
// folder the window is saved there at that size, once per tab, as PNG files
// to look at.
TEST(SettingsDialog, At1366By768EveryTabAndControlCanBeReached)
{
    TestProgram p;
    testing::startWith(p, testing::canonicalLines());
    SettingsDialog dialog(p.ctx);
    // Shown first: opening fits the window to the offscreen screen, whose
    // size is not the one looked at here.
    dialog.show();
    dialog.resize(kSmallScreen);
    QApplication::processEvents();
    // A layout minimum larger than the screen would hold the resize back and leave a different
    // size.
    EXPECT_EQ(dialog.size(), kSmallScreen) << "the window cannot shrink to the screen";
    // Room for a title bar and a task bar as well, and for a frame's
    // borders on a screen 1024 pixels wide.
    EXPECT_LE(dialog.minimumSizeHint().width(), 1024 - 24);
    // 80 rows are left for a title bar and a task bar.
    EXPECT_LE(dialog.minimumSizeHint().height(), kSmallScreen.height() - 80);

    for (const char* name : {"cmdAccept", "cmdcancel"})
        expectShownWhole(dialog, find(dialog, QLatin1String(name)), name);
    auto* tabs = find<QTabWidget>(dialog, QStringLiteral("SSActiveTabs1"));
    QTabBar* bar = tabs->tabBar();
    // Each tab's rectangle must lie within the bar, so no tab hides behind scroll arrows.
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_TRUE(QRect(QPoint(0, 0), bar->size()).contains(bar->tabRect(i))) << "tab " << i + 1 << " is off the bar";
    expectShownWhole(dialog, bar, "the tab bar");

    const QString shots = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
    // Index 0 is the main area and needs no tab change; tab n is page n - 1 of the tab widget.
    for (int tab = 0; tab <= kSettingsTabCount; ++tab) {
        SCOPED_TRACE(::testing::Message() << "tab " << tab);
        if (tab > 0)
            tabs->setCurrentIndex(tab - 1);
        if (tab == 8) { // the grid with a store loaded and its second row under edit
            auto* stores = find<QComboBox>(dialog, QStringLiteral("cmbAddtionalOrdersSwitchProductCodes"));
            stores->setCurrentIndex(0);
            emit stores->activated(0);
            auto* list = find<QTreeWidget>(dialog, QStringLiteral("lstProductCodes"));
            list->setCurrentItem(list->topLevelItem(1));
            // Setting the current item does not emit itemClicked, so the signal is sent by hand to
            // put the second row under edit.
            emit list->itemClicked(list->topLevelItem(1), 0);
        }
        QApplication::processEvents();
        if (!shots.isEmpty())
            dialog.grab().save(
                QStringLiteral("%1/settings-1366x768-tab-%2.png").arg(shots).arg(tab, 2, 10, QLatin1Char('0')));
        // Side by side, nothing to scroll across to: only down, where needed.
        auto* area = tab == 0 ? find<QScrollArea>(dialog, QStringLiteral("mainArea"))
                              : qobject_cast<QScrollArea*>(tabs->currentWidget());
        ASSERT_NE(area, nullptr);
        // A minimum width within the viewport means the page never needs scrolling across.
        EXPECT_LE(area->widget()->minimumSizeHint().width(), area->viewport()->width()) << "the page is too wide";
        for (const QString& name : namesOn(tab)) {
            QWidget* w = find(dialog, name);
            ASSERT_NE(w, nullptr);
            // Scrolling with zero margins brings the widget just into view before it is checked as
            // shown whole.
            if (QScrollArea* area = areaOf(w))
                area->ensureWidgetVisible(w, 0, 0);
            QApplication::processEvents();
            expectShownWhole(dialog, w, name.toStdString());
        }
        // A second picture is taken only when the area had to scroll, showing its end.
        if (!shots.isEmpty() && area->verticalScrollBar()->value() > 0) // scrolled to its end
            dialog.grab().save(
                QStringLiteral("%1/settings-1366x768-tab-%2-end.png").arg(shots).arg(tab, 2, 10, QLatin1Char('0')));
    }
}

// A note that wraps over several lines stands as tall as its text: none is
// cut off at the bottom.
TEST(SettingsDialog, NotesAreShownWhole)
{
    TestProgram p;
    testing::startWith(p, testing::canonicalLines());
    SettingsDialog dialog(p.ctx);
    dialog.show();
    dialog.resize(kSmallScreen);
    auto* tabs = find<QTabWidget>(dialog, QStringLiteral("SSActiveTabs1"));
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            if (!label->wordWrap() || !label->isVisible())
                continue;
            // heightForWidth gives the height the wrapped text needs at the label's width, so a
            // shorter label cuts text off at the bottom.
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        }
    }
    auto* note = find<QLabel>(dialog, QStringLiteral("chkAutoStartNote"));
    // The note must name the desktop autostart folder and must not mention Windows.
    EXPECT_TRUE(note->text().contains(QStringLiteral("~/.config/autostart")));
    EXPECT_FALSE(note->text().contains(QStringLiteral("Windows")));
}

// The order the Tab key takes: the main area, the tab bar, each tab's frames
// one after another (a frame's fields, then its buttons), Accept, Cancel.
QStringList expectedTabOrder()
{
    // Built from the table: the main area first, then the tab bar before tab 1. Within each tab,
    // frames come in order of first appearance, and each frame lists its controls before its
    // buttons.
    QStringList order;
    for (int tab = 0; tab <= kSettingsTabCount; ++tab) {
        if (tab == 1)
            order << QStringLiteral("the tab bar");
        QList<const char*> frames;
        auto addFrame = [&frames](const char* frame) {
            for (const char* f : frames)
                if (QString::fromUtf8(f ? f : "") == QString::fromUtf8(frame ? frame : ""))
                    return;
            frames << frame;
        };
        for (const WindowControl& c : windowControls())
            if (c.tab == tab)
                addFrame(c.frame);
        for (const WindowButton& b : windowButtons())
            if (b.tab == tab)
                addFrame(b.frame);
        auto same = [](const char* a, const char* b) {
            return QString::fromUtf8(a ? a : "") == QString::fromUtf8(b ? b : "");
        };
        for (const char* frame : frames) {
            for (const WindowControl& c : windowControls())
                if (c.tab == tab && same(c.frame, frame))
                    order << elementNames(c);
            for (const WindowButton& b : windowButtons())
                if (b.tab == tab && same(b.frame, frame))
                    order << QLatin1String(b.name);
        }
    }
    return order << QStringLiteral("cmdAccept") << QStringLiteral("cmdcancel");
}

TEST(SettingsDialog, TabGoesThroughTheMainAreaThenTheTabsFieldsBeforeTheirButtons)
{
    TestProgram p;
    testing::startWith(p, testing::canonicalLines());
    SettingsDialog dialog(p.ctx);
    const QStringList expected = expectedTabOrder();
    QWidget* bar = find<QTabWidget>(dialog, QStringLiteral("SSActiveTabs1"))->tabBar();
    QStringList chain;
    // Walks the focus chain once round back to the dialog and keeps only the expected names, so
    // other focusable widgets cannot break the comparison.
    for (QWidget* w = dialog.nextInFocusChain(); w != &dialog; w = w->nextInFocusChain()) {
        const QString name = w == bar ? QStringLiteral("the tab bar") : w->objectName();
        if (expected.contains(name))
            chain << name;
    }
    EXPECT_EQ(chain, expected);
}

// Escape closes the window as Cancel does; Enter in a box presses nothing.
TEST(SettingsDialog, EscapeCancelsAndEnterInABoxDoesNotAccept)
{
    TestProgram p;
    testing::startWith(p, testing::canonicalLines());
    const QByteArray before = testing::iniOnDisk(p);
    SettingsDialog dialog(p.ctx);
    dialog.show();
    QApplication::processEvents();
    auto press = [](QWidget* w, Qt::Key key) {
        // Focus is set first, and then the key press is sent straight to the box, as the keyboard
        // would deliver it.
        w->setFocus();
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    };
    // Return and Enter in each box must neither accept nor close the window, and must not ask or
    // show anything.
    for (const char* box : {"txtServer", "txtNewPassword", "txtDatabase"}) {
        press(find(dialog, QLatin1String(box)), Qt::Key_Return);
        press(find(dialog, QLatin1String(box)), Qt::Key_Enter);
    }
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(p.state.SettingsChanged);
    EXPECT_TRUE(p.person.messages.isEmpty());
    EXPECT_TRUE(p.person.questions.isEmpty());

    // Escape rejects the dialog and hides it, and the file keeps its bytes.
    press(find(dialog, QStringLiteral("txtServer")), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(testing::iniOnDisk(p), before);
}

TEST(SettingsDialogOpener, ReaderOpensTheWindowModallyOnYes)
{
    TestProgram p;
    SettingsDialogOpener opener;
    // The single-shot timer fires once the modal dialog's event loop is running, finds the dialog
    // as the active modal widget and presses Accept. Without it, the modal window would keep
    // ReadSettingsFile from returning.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        click(*dialog, "cmdAccept");
    });
    ReadSettingsFile(p.ctx, &opener);
    EXPECT_TRUE(p.state.SettingsChanged);
    // Accepting in the window opened by the reader created the file and marked the settings
    // changed.
    EXPECT_TRUE(QFile::exists(settingsFilePath(p.folder())));
}

} // namespace
} // namespace quorvel
