// Opening and accepting the settings window without widgets: the control
// table, the round trip, the normalisations, one edit per store rule, the
// customer-prefix check and the failures that must leave the file alone.

#include "core/AppState.h"
#include "core/PasswordScrambling.h"
#include "core/SettingsTable.h"
#include "settings/SettingsAccept.h"
#include "settings/SettingsForm.h"
#include "settings/SettingsFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <sys/stat.h>

namespace quorvel {
namespace {

using testing::canonicalLines;
using testing::TestProgram;

// Settings lines with no control on the window. The table test expects zero controls for these
// lines and exactly one for every other line up to kSettingsLineCount.
const QList<int> kLinesNotOnWindow{25,  43,  47,  48,  60,  99,  100, 101, 102, 103,
                                   104, 105, 106, 107, 109, 110, 111, 112, 115, 117};

// Opens the window on what start-up read and accepts it as `edit` leaves it.
AcceptOutcome openAndAccept(TestProgram& p, const std::function<void(SettingsForm&)>& edit = {})
{
    // The form is filled from the context as start-up left it, and the optional edit runs on that
    // form before acceptSettings. Without an edit, the window is accepted exactly as opened.
    SettingsForm form = openingForm(p.ctx);
    if (edit)
        edit(form);
    return acceptSettings(p.ctx, form);
}

TEST(ControlTable, EveryLineOnTheWindowHasExactlyOneControl)
{
    QMap<int, int> controlsPerLine;
    QSet<QString> names;
    for (const WindowControl& c : windowControls()) {
        for (const QString& name : elementNames(c)) {
            EXPECT_FALSE(names.contains(name)) << name.toStdString() << " twice";
            names.insert(name);
        }
        EXPECT_GE(c.tab, 0);
        EXPECT_LE(c.tab, kSettingsTabCount);
        EXPECT_EQ(c.line == 0, c.shown == ShowRule::None) << c.name;
        EXPECT_EQ(c.line == 0, c.stored == StoreRule::None) << c.name;
        if (c.line > 0)
            ++controlsPerLine[c.line];
    }
    // Counting per line catches both a line with no control and a line with two.
    for (int line = 1; line <= kSettingsLineCount; ++line)
        EXPECT_EQ(controlsPerLine.value(line), kLinesNotOnWindow.contains(line) ? 0 : 1) << "line " << line;

    // The arrays of the window and their sizes.
    const QList<std::pair<int, int>> arrays{{49, 9}, {50, 8}, {89, 2}, {90, 2}, {154, 3}, {176, 2}};
    for (const auto& [line, size] : arrays)
        EXPECT_EQ(elementNames(*controlForLine(line)).size(), size) << "line " << line;
    EXPECT_EQ(elementNames(*controlForLine(154)).at(2), QStringLiteral("chkTiroXPaymentStatus(2)"));
}

// A file already in canonical form must come back byte for byte after an unedited accept. The
// changed flag must be set, the saved message must be the only message, and the password must
// decode to "abc".
TEST(SettingsAccept, AFileInTheWindowsFormComesBackByteForByte)
{
    TestProgram p;
    // The expected bytes are built from the same canonical lines that start-up is given.
    const QByteArray original = testing::iniBytes(canonicalLines());
    testing::startWith(p, canonicalLines());

    EXPECT_EQ(openAndAccept(p), AcceptOutcome::Accepted);
    EXPECT_EQ(testing::iniOnDisk(p), original);
    EXPECT_TRUE(p.state.SettingsChanged);
    EXPECT_EQ(p.person.messages, QStringList{QLatin1String(kSettingsSavedMessage)});
    EXPECT_EQ(p.settings.DatabasePassword, QStringLiteral("abc"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(settingsFilePath(p.folder())).constData(), &st), 0);
    // Only the permission bits are compared. 0600 means the owner may read and write, and group
    // and others get nothing.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// What accepting with no edits makes of a value that is not in the window's form.
TEST(SettingsAccept, NormalisesWhatTheWindowCannotShowAsStored)
{
    struct Case {
        int line;
        const char* inFile;
        const char* written;
    };
    const Case cases[] = {
        {8, "17.50", "17.5"}, // the number as written by the program
        {8, "020", "20"},
        {11, "yes", "No"}, // only "Yes" ticks Auto Start
        {71, "uk", "GB"},  // any letter case of UK
        {71, "Uk", "GB"},
        {71, "UK ", "UK "}, // blanks are not trimmed
        {71, "IE", "IE"},
        {72, "0;1", "1;1;1"}, // a site ticked in either sites list (121 holds 1;0;1)
        {89, "yes", "0"},     // option pairs: "1" or "0"
        {89, "1", "1"},
        {90, "2", "0"},
        {90, "", "0"},
        {176, "1", "1"},
        {176, "x", "0"},
        {49, "A|B", "A|B||||||||"}, // nine boxes, each followed by "|"
        {50, "", "||||||||"},
        {125, "007", "7"}, // whole numbers as digits
        {151, "20.0", "20"},
        {154, "1|1", "1|1|0"}, // a missing field is clear
        {154, "1|x|2", "1|0|2"},
        {55, "2", "0"}, // "is 1" boxes: ticked only by "1"
        {174, "2", "0"},
        {96, "2", "2"}, // "number" boxes keep a greyed 2
        {96, "abc", "0"},
        {54, "abc", "0"},          // "number or clear"
        {42, "abc", "1"},          // "number or kept": the box as designed
        {2, "d7d7", "d7d7"},       // the code as the file holds it
        {2, "0727ZZ", "0727ZZ"},   // a code that does not decode is kept, not emptied
        {2, "07 27 47", "072747"}, // blanks removed, as from the box
    };
    for (const Case& c : cases) {
        TestProgram p;
        QStringList lines = canonicalLines();
        lines[c.line - 1] = QString::fromUtf8(c.inFile);
        testing::writeIni(p, testing::iniBytes(lines));
        // The person answers no to whatever start-up asks, and the null opener opens no window, so
        // the read carries on past an unreadable line.
        p.person.defaultAnswer = false;
        ReadSettingsFile(p.ctx, nullptr);
        // The accept must succeed even for odd file values, because the window writes back its own
        // normalised form of each one.
        ASSERT_EQ(openAndAccept(p), AcceptOutcome::Accepted) << "line " << c.line << " " << c.inFile;
        EXPECT_EQ(testing::lineOnDisk(p, c.line), QString::fromUtf8(c.written)) << "line " << c.line << " " << c.inFile;
    }
}

TEST(SettingsAccept, OpeningSetsStatusToProcessInMemory)
{
    TestProgram p;
    QStringList lines = canonicalLines();
    lines[90 - 1] = QStringLiteral("5");
    testing::startWith(p, lines);
    const SettingsForm form = openingForm(p.ctx);
    // Opening rewrites the in-memory setting to "0" and ticks only the first button, so an odd
    // stored value never leaves the pair with no button set.
    EXPECT_EQ(p.settings.optStatusToProcess, QStringLiteral("0"));
    EXPECT_TRUE(form.ticked(QStringLiteral("optStatusToProcess(0)")));
    EXPECT_FALSE(form.ticked(QStringLiteral("optStatusToProcess(1)")));
}

// One control per store rule, edited, lands on its own line.
TEST(SettingsAccept, EachStoreRuleWritesItsLine)
{
    struct Case {
        const char* control;
        std::function<void(SettingsForm&, const QString&)> edit;
        int line;
        const char* written;
    };
    // text and value build edits that set a box's text, or a check or radio value, through the
    // control name each case passes in.
    auto text = [](const char* t) {
        return [t](SettingsForm& f, const QString& n) { f.setText(n, QString::fromUtf8(t)); };
    };
    auto value = [](int v) { return [v](SettingsForm& f, const QString& n) { f.setValue(n, v); }; };
    const Case cases[] =
        {
            {"txtServer", text("db.example:3307"), 3, "db.example:3307"},
            {"cmbSystem", text("Horizon"), 7, "Horizon"},
            {"cmbODBC", text("MariaDB Unicode"), 12, "MariaDB Unicode"}, // not in the list: kept
            {"lblFTPTimer", text("12"), 68, "12"},
            {"txtftp2way(3)", text("/in;/in2"), 145, "/in;/in2"},
            {"txtPulseDefaultCountryCode", text("uK"), 71, "GB"},
            {"chkFormatPostcode", value(1), 58, "1"}, // 1/0
            {"chkExtraProgressDeliveryContactInfo", value(2), 159, "0"},
            {"chkUsingSpicerLink", value(1), 113, "1"}, // value
            {"chkUsingSpicerLink", value(0), 113, "0"},
            {"chkVisionShowPayMethod", value(2), 81, "2"},
            {"chkAutoStart", value(0), 11, "No"},
            {"txtPasscode", text(" 26 57 47 48 87 88 64"), 2, "26574748878864"},
            {"txtDefaultTaxRate", text("12.5"), 8, "12.5"},
            {"txtDefaultTaxRate", text("twenty"), 8, "20"},
            {"txtDefaultTaxRate", text("17,5"), 8, "20"}, // "." is the decimal separator
            {"lblOPTranValue", text("6"), 125, "6"},
            {"txtTirovanX(2)", text("75"), 151, "75"},
            {"txtPulseSpicersPriceBands(8)", text("Z"), 49, "A|B|C|D|E|F|G|H|Z|"},
            {"txtPulseVOWPriceBands(0)", text("RED|X"), 50, "RED|X|BLUE|GREEN|PINK|BLACK|ORANGE|YELLOW|WHITE|"},
            {"optSageModule(1)",
             [](SettingsForm& f, const QString&) {
        f.setValue(QStringLiteral("optSageModule(0)"), 0);
        f.setValue(QStringLiteral("optSageModule(1)"), 1);
             },
             89, "0"},
            {"optHorizonContractPriceType(1)",
             [](SettingsForm& f, const QString&) {
        f.setValue(QStringLiteral("optHorizonContractPriceType(0)"), 0);
        f.setValue(QStringLiteral("optHorizonContractPriceType(1)"), 1);
             },
             176, "1"},
               {"chkTiroXPaymentStatus(1)", value(1), 154, "1|1|1"},
               {"txtPulseLogin", text("new login"), 45, "new login"},
               };
    for (const Case& c : cases) {
        TestProgram p;
        testing::startWith(p, canonicalLines());
        const QString control = QString::fromUtf8(c.control);
        // The control name is captured per case and handed to its edit, so one text or value
        // lambda serves many boxes.
        ASSERT_EQ(openAndAccept(p, [&](SettingsForm& f) { c.edit(f, control); }), AcceptOutcome::Accepted) << c.control;
        // expected starts again from the canonical lines, so a change to any line other than
        // `line` fails the byte comparison.
        QStringList expected = canonicalLines();
        expected[c.line - 1] = QString::fromUtf8(c.written);
        EXPECT_EQ(testing::iniOnDisk(p), testing::iniBytes(expected)) << c.control;
    }
}

TEST(SettingsAccept, CodeAndNewPasswordGiveThePlainPassword)
{
    struct Case {
        const char* code;
        const char* newPassword;
        const char* line2;
        const char* password;
    };
    const Case cases[] = {
        {"072747", "", "072747", "abc"},
        {"0 7 2 7 4 7", "", "072747", "abc"},
        {"", "", "", ""},
        {"ignored", "Secret1", "26574748878864", "Secret1"},
    };
    for (const Case& c : cases) {
        TestProgram p;
        testing::startWith(p, canonicalLines());
        ASSERT_EQ(openAndAccept(
                      p,
                      [&](SettingsForm& f) {
            f.setText(QLatin1String(kPasscodeBox), QString::fromUtf8(c.code));
            f.setText(QLatin1String(kNewPasswordBox), QString::fromUtf8(c.newPassword));
                      }),
                  AcceptOutcome::Accepted);
        EXPECT_EQ(testing::lineOnDisk(p, 2), QString::fromUtf8(c.line2)) << c.code;
        EXPECT_EQ(p.settings.DatabasePassword, QString::fromUtf8(c.password)) << c.code;
    }
}

// Processing replaces two settings in memory: the order pick-up and "Test
// Connection" put platform.ini's fallback password in place of a stored one
// shorter than 4 characters, and the pick-up puts the shop's own tax rate in
// place of line 8. The window shows, and "Accept" writes, what the file holds.
TEST(SettingsAccept, WhatProcessingPutInMemoryNeverReachesTheFile)
{
    TestProgram p;
    QStringList lines = canonicalLines();
    QString shortCode;
    ASSERT_TRUE(scramblePassword(QStringLiteral("ab"), shortCode));
    lines[2 - 1] = shortCode;
    testing::startWith(p, lines);
    // Memory is changed after start-up, as processing would change it: the fallback password
    // replaces the short one, and the tax rate becomes 15.0.
    p.platform.FallbackDatabasePassword = QStringLiteral("fallback-secret");
    p.settings.DatabasePassword = p.platform.FallbackDatabasePassword;
    p.settings.txtDefaultTaxRate = 15.0;

    // The form is built from what the file holds, so it shows the stored code and 17.5, not these
    // in-memory values.
    const SettingsForm form = openingForm(p.ctx);
    EXPECT_EQ(form.text(QLatin1String(kPasscodeBox)), shortCode);
    EXPECT_EQ(form.text(QStringLiteral("txtDefaultTaxRate")), QStringLiteral("17.5"));
    ASSERT_EQ(acceptSettings(p.ctx, form), AcceptOutcome::Accepted);
    EXPECT_EQ(testing::iniOnDisk(p), testing::iniBytes(lines));
    EXPECT_EQ(p.settings.DatabasePassword, QStringLiteral("ab"));
    EXPECT_FALSE(testing::iniOnDisk(p).contains("fallback"));
}

// A stored code that does not decode is written back as it stands when the
// box is left alone; one typed into the box is refused, saying why.
TEST(SettingsAccept, AnUndecodableCodeIsKeptButNotTaken)
{
    TestProgram p;
    QStringList lines = canonicalLines();
    // "07274G" does not decode, so start-up leaves the password in memory empty.
    lines[2 - 1] = QStringLiteral("07274G");
    testing::startWith(p, lines);
    EXPECT_TRUE(p.settings.DatabasePassword.isEmpty());
    // Typing another undecodable code fails the accept with one message giving the reason, and the
    // file keeps its bytes.
    EXPECT_EQ(openAndAccept(p,
                            [](SettingsForm& f) { f.setText(QLatin1String(kPasscodeBox), QStringLiteral("0727ZZ")); }),
              AcceptOutcome::Failed);
    ASSERT_EQ(p.person.messages.size(), 1);
    EXPECT_TRUE(p.person.messages.first().contains(QStringLiteral("\"Tirovan Code\" is not a valid code")));
    EXPECT_EQ(testing::iniOnDisk(p), testing::iniBytes(lines));

    // Left untouched, the stored undecodable code is accepted and written back as it stands, and
    // the password stays empty.
    ASSERT_EQ(openAndAccept(p), AcceptOutcome::Accepted);
    EXPECT_EQ(testing::lineOnDisk(p, 2), QStringLiteral("07274G"));
    EXPECT_TRUE(p.settings.DatabasePassword.isEmpty());
}

TEST(SettingsAccept, CustomerPrefixesAreCheckedWhenSitesGoByPrefix)
{
    struct Case {
        int perSite;
        const char* databases;
        const char* prefixes;
        bool complete;
    };
    // With the per-site box at 1, each database up to the first empty one needs a prefix in the
    // same position. "shop_1;shop_2" with only "P1" lacks one, and ";P2" leaves the first empty.
    // "shop_1;;shop_3" stops after shop_1, so "P1" alone is enough. A box at 0, or greyed at 2,
    // skips the check.
    const Case cases[] = {
        {1, "shop_1;shop_2", "P1", false},
        {1, "shop_1;shop_2", "P1;P2", true},
        {1, "shop_1;shop_2", ";P2", false},
        {1, "shop_1;;shop_3", "P1", true}, // the walk stops at the first empty database
        {1, "", "", true},
        {0, "shop_1;shop_2", "P1", true},
        {2, "shop_1;shop_2", "", true}, // greyed is not ticked
    };
    for (const Case& c : cases) {
        SettingsForm form;
        form.setValue(QLatin1String(kPrefixPerSiteBox), c.perSite);
        form.setText(QLatin1String(kDatabaseBox), QString::fromUtf8(c.databases));
        form.setText(QLatin1String(kNewCustomerPrefixBox), QString::fromUtf8(c.prefixes));
        EXPECT_EQ(customerPrefixesComplete(form), c.complete) << c.databases << " / " << c.prefixes;
    }

    // Through a full accept, a single prefix on the canonical file is refused. Only the prefix
    // message is shown, and the file, the prefix in memory and the changed flag stay as they were.
    TestProgram p;
    testing::startWith(p, canonicalLines());
    const QByteArray before = testing::iniOnDisk(p);
    const Settings inMemory = p.settings;
    EXPECT_EQ(openAndAccept(p, [](SettingsForm& f) { f.setText(QLatin1String(kNewCustomerPrefixBox), "P1"); }),
              AcceptOutcome::Refused);
    EXPECT_EQ(p.person.messages, QStringList{QLatin1String(kCustomerPrefixMessage)});
    EXPECT_EQ(testing::iniOnDisk(p), before);
    EXPECT_EQ(p.settings.txtNewCustomerPrefix, inMemory.txtNewCustomerPrefix);
    EXPECT_FALSE(p.state.SettingsChanged);
}

// A failure anywhere in the accept shows "Error encountered:", leaves the
// file and the settings in memory as they were and keeps the window open.
TEST(SettingsAccept, AFailureLeavesFileAndMemoryAsTheyWere)
{
    struct Case {
        const char* name;
        std::function<void(SettingsForm&)> edit;
        const char* says;
    };
    // Each case makes one bad edit after an ordinary login change, so the test shows that the good
    // edit is undone too, both on disk and in memory.
    const Case cases[] = {
        {"batch size in letters", [](SettingsForm& f) { f.setText(QStringLiteral("txtTirovanX(2)"), "ten"); },
         "\"Process Orders in batches of\" is not a whole number"},
        {"channel out of range", [](SettingsForm& f) { f.setText(QStringLiteral("lblOPTranValue"), "40000"); },
         "\"Channel\" is not a whole number"},
        {"code that does not decode", [](SettingsForm& f) { f.setText(QLatin1String(kPasscodeBox), "0727ZZ"); },
         "\"Tirovan Code\" is not a valid code"},
        {"password that has no code",
         [](SettingsForm& f) { f.setText(QLatin1String(kNewPasswordBox), QStringLiteral("\u00ff")); },
         "more than two hex digits"},
        {"character the file cannot hold",
         [](SettingsForm& f) { f.setText(QStringLiteral("txtSurferCode"), QStringLiteral("\u4e2d")); },
         "line 10 (txtSurferCode)"},
    };
    for (const Case& c : cases) {
        TestProgram p;
        testing::startWith(p, canonicalLines());
        const QByteArray before = testing::iniOnDisk(p);
        const Settings inMemory = p.settings;
        const auto edit = [&c](SettingsForm& f) {
            f.setText(QStringLiteral("txtLogin"), QStringLiteral("someone else"));
            c.edit(f);
        };
        EXPECT_EQ(openAndAccept(p, edit), AcceptOutcome::Failed) << c.name;
        ASSERT_EQ(p.person.messages.size(), 1) << c.name;
        EXPECT_TRUE(p.person.messages.first().startsWith(QLatin1String(kAcceptErrorPrefix))) << c.name;
        EXPECT_TRUE(p.person.messages.first().contains(QString::fromUtf8(c.says))) << c.name;
        // "abc" is the canonical password, and no error message may contain it.
        EXPECT_FALSE(p.person.messages.first().contains(QStringLiteral("abc"))) << c.name;
        EXPECT_EQ(testing::iniOnDisk(p), before) << c.name;
        EXPECT_EQ(p.settings.DatabasePassword, inMemory.DatabasePassword) << c.name;
        EXPECT_EQ(p.settings.txtLogin, inMemory.txtLogin) << c.name;
        EXPECT_FALSE(p.state.SettingsChanged) << c.name;
        // Only tirovan.ini remains in the folder, so a failed accept leaves no other file behind.
        EXPECT_EQ(QDir(p.folder()).entryList(QDir::Files), QStringList{QStringLiteral("tirovan.ini")}) << c.name;
    }
}

TEST(SettingsAccept, AFileThatCannotBeReplacedIsReportedAndNothingChanges)
{
    TestProgram p;
    testing::startWith(p, canonicalLines());
    // A folder where the file should be: the rename over it fails.
    QFile::remove(settingsFilePath(p.folder()));
    ASSERT_TRUE(QDir(p.folder()).mkpath(QStringLiteral("tirovan.ini/inside")));
    EXPECT_EQ(openAndAccept(p), AcceptOutcome::Failed);
    ASSERT_EQ(p.person.messages.size(), 1);
    EXPECT_TRUE(p.person.messages.first().startsWith(QStringLiteral("Error encountered: \r\nCannot replace")));
    EXPECT_TRUE(QFileInfo(settingsFilePath(p.folder())).isDir());
    EXPECT_FALSE(p.state.SettingsChanged);
}

TEST(SettingsAccept, PulseLoginAndPasswordStayAsTheFileHoldsThem)
{
    TestProgram p;
    testing::startWith(p, canonicalLines());
    // Because start-up clears these in memory, the form must read them from the file, or accepting
    // would write them back empty.
    EXPECT_TRUE(p.settings.txtPulseLogin.isEmpty()); // start-up empties them in memory
    const SettingsForm form = openingForm(p.ctx);
    EXPECT_EQ(form.text(QStringLiteral("txtPulseLogin")), QStringLiteral("pulse login"));
    EXPECT_EQ(form.text(QStringLiteral("txtPulsePassword")), QStringLiteral("pulse password"));
    ASSERT_EQ(acceptSettings(p.ctx, form), AcceptOutcome::Accepted);
    EXPECT_EQ(testing::lineOnDisk(p, 45), QStringLiteral("pulse login"));
    EXPECT_EQ(testing::lineOnDisk(p, 46), QStringLiteral("pulse password"));
}

TEST(SettingsAccept, WithoutAFileTheDefaultsAreWrittenWhole)
{
    TestProgram p;
    p.person.defaultAnswer = false;
    // No file exists, so start-up answers no and keeps the defaults.
    ReadSettingsFile(p.ctx, nullptr);
    ASSERT_EQ(openAndAccept(p), AcceptOutcome::Accepted);
    const QByteArray bytes = testing::iniOnDisk(p);
    // Every line, the last included, ends in CR LF, so the count of line endings equals the line
    // count.
    EXPECT_EQ(bytes.count("\r\n"), kSettingsLineCount);
    EXPECT_EQ(testing::lineOnDisk(p, 49), QStringLiteral("A|B|C|D|E|F|G|H|N|"));
    EXPECT_EQ(testing::lineOnDisk(p, 154), QStringLiteral("1|1|1"));
    EXPECT_EQ(testing::lineOnDisk(p, 11), QStringLiteral("No"));
    EXPECT_EQ(testing::lineOnDisk(p, 42), QStringLiteral("1"));
}

TEST(SettingsAccept, StoreListComesFromTheSitePrefixes)
{
    // The list holds the prefixes up to the first empty one, so "S1;;S3" gives only S1. When none
    // remains, as with an empty string or a leading semicolon, the single entry "Single Store" is
    // used.
    EXPECT_EQ(storeNames(QString()), QStringList{QStringLiteral("Single Store")});
    EXPECT_EQ(storeNames(QStringLiteral("S1;S2")), (QStringList{QStringLiteral("S1"), QStringLiteral("S2")}));
    EXPECT_EQ(storeNames(QStringLiteral("S1;;S3")), QStringList{QStringLiteral("S1")});
    EXPECT_EQ(storeNames(QStringLiteral(";S2")), QStringList{QStringLiteral("Single Store")});
}

} // namespace
} // namespace quorvel
