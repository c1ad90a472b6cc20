#include "core/SettingsFile.h"
#include "core/TextFile.h"
#include "settings/SettingsDialog.h"
#include "settings/SettingsDialogOpener.h"
#include "support/TestFolder.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

void click(QDialog& dialog, QDialogButtonBox::StandardButton which)
{
    dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttons"))->button(which)->click();
}

QLineEdit* field(QDialog& dialog, const char* name)
{
    return dialog.findChild<QLineEdit*>(QLatin1String(name));
}

TEST(SettingsDialog, AcceptWritesTheFileAndMarksTheSettingsChanged)
{
    testing::TestProgram p;
    p.person.defaultAnswer = false;
    ReadSettingsFile(p.ctx, nullptr);
    p.person.questions.clear();
    SettingsDialog dialog(p.ctx);
    field(dialog, "txtPasscode")->setText(QStringLiteral("07 27 47"));
    click(dialog, QDialogButtonBox::Ok);

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(p.state.SettingsChanged);
    EXPECT_EQ(p.settings.DatabasePassword, QStringLiteral("abc"));
    EXPECT_EQ(p.person.messages, QStringList{QLatin1String(kSettingsSavedMessage)});
    const QByteArray bytes = testing::readFileBytes(settingsFilePath(p.folder()));
    EXPECT_TRUE(bytes.startsWith("Quorvel\r\n072747\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), 176);

    // The next start reads what was saved, without asking.
    testing::TestProgram again;
    again.ctx.programFolder = p.folder();
    ReadSettingsFile(again.ctx, nullptr);
    EXPECT_TRUE(again.person.questions.isEmpty());
    EXPECT_EQ(again.settings.DatabasePassword, QStringLiteral("abc"));
}

TEST(SettingsDialog, NewPasswordIsScrambledOrRefused)
{
    testing::TestProgram p;
    ReadSettingsFile(p.ctx, nullptr);
    SettingsDialog dialog(p.ctx);
    field(dialog, "txtNewPassword")->setText(QStringLiteral("\u00ff"));
    click(dialog, QDialogButtonBox::Ok);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(p.state.SettingsChanged);
    EXPECT_FALSE(QFile::exists(settingsFilePath(p.folder())));
    ASSERT_EQ(p.person.messages.size(), 1);
    EXPECT_TRUE(p.person.messages.first().contains(QStringLiteral("more than two hex digits")));

    field(dialog, "txtNewPassword")->setText(QStringLiteral("Secret1"));
    click(dialog, QDialogButtonBox::Ok);
    EXPECT_TRUE(p.state.SettingsChanged);
    EXPECT_EQ(p.settings.txtPasscode, QStringLiteral("26574748878864"));
    EXPECT_EQ(p.settings.DatabasePassword, QStringLiteral("Secret1"));
}

TEST(SettingsDialog, CancelChangesNothing)
{
    testing::TestProgram p;
    ReadSettingsFile(p.ctx, nullptr);
    SettingsDialog dialog(p.ctx);
    field(dialog, "txtPasscode")->setText(QStringLiteral("072747"));
    click(dialog, QDialogButtonBox::Cancel);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(p.state.SettingsChanged);
    EXPECT_TRUE(p.settings.DatabasePassword.isEmpty());
    EXPECT_FALSE(QFile::exists(settingsFilePath(p.folder())));
}

TEST(SettingsDialogOpener, ReaderOpensTheWindowModallyOnYes)
{
    testing::TestProgram p;
    SettingsDialogOpener opener;
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        click(*dialog, QDialogButtonBox::Ok);
    });
    ReadSettingsFile(p.ctx, &opener);
    EXPECT_TRUE(p.state.SettingsChanged);
    EXPECT_TRUE(QFile::exists(settingsFilePath(p.folder())));
}

} // namespace
} // namespace quorvel
