// The settings window as the program opens it, with the real tests and
// maintenance commands behind its buttons.

#include "settings/ControlTable.h"
#include "settings/SettingsDialog.h"
#include "settings/SettingsFixture.h"
#include "setupcommands/SettingsCommandSet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>

#include <algorithm>
#include <set>

namespace quorvel {
namespace {

using testing::TestProgram;

// The widest caption among the buttons of `button`'s frame.
int widestCaptionBeside(const QPushButton& button)
{
    int widest = 0;
    for (const QPushButton* b : button.parentWidget()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        widest = std::max(widest, b->sizeHint().width());
    return widest;
}

// Every test and command button is enabled, none hidden behind another
// control or the window's edge on a 1366x768 screen once scrolled to, and none stretched across a wide tab far
// beyond what the captions of its frame need (it would read as a bar, not
// a button). With QUORVEL_SCREENSHOTS naming a folder,
// each tab that holds one is saved there as "settings-commands-tab-NN.png".
TEST(SettingsWindowCommands, EveryButtonIsEnabledAndShown)
{
    TestProgram p;
    testing::startWith(p, testing::canonicalLines()); // the account-prefix button shown
    SettingsCommandSet commands;
    SettingsDialog dialog(p.ctx, &commands);
    dialog.resize(1366, 768); // a common office screen
    dialog.show();
    auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("SSActiveTabs1"));
    ASSERT_NE(tabs, nullptr);
    const QString shots = qEnvironmentVariable("QUORVEL_SCREENSHOTS");

    std::set<int> buttonTabs;
    for (const WindowButton& b : windowButtons())
        buttonTabs.insert(b.tab);
    for (int tab : buttonTabs) {
        if (tab > 0)
            tabs->setCurrentIndex(tab - 1);
        QApplication::processEvents();
        for (const WindowButton& b : windowButtons()) {
            if (b.tab != tab)
                continue;
            auto* button = dialog.findChild<QPushButton*>(QLatin1String(b.name));
            ASSERT_NE(button, nullptr) << b.name;
            EXPECT_TRUE(button->isEnabled()) << b.name;
            EXPECT_TRUE(button->isVisible()) << b.name;
            // Scrolled into sight in its area, as the Tab key would.
            for (QWidget* w = button->parentWidget(); w; w = w->parentWidget())
                if (auto* area = qobject_cast<QScrollArea*>(w)) {
                    area->ensureWidgetVisible(button, 0, 0);
                    break;
                }
            QApplication::processEvents();
            const QPoint centre = button->mapTo(&dialog, button->rect().center());
            EXPECT_EQ(dialog.childAt(centre), button) << b.name << " is covered";
            EXPECT_LE(button->width(), widestCaptionBeside(*button) * 3 / 2) << b.name << " is stretched";
        }
        if (!shots.isEmpty())
            dialog.grab().save(
                QStringLiteral("%1/settings-commands-tab-%2.png").arg(shots).arg(tab, 2, 10, QLatin1Char('0')));
    }
}

} // namespace
} // namespace quorvel
