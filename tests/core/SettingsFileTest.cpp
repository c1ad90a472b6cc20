/*
 * Checks how the settings file is read, written and patched one line at a time, through
 * ReadSettingsFile, writeSettingsFile, replaceSettingsLine, settingsFileReplaceable and
 * twoWaySitesToUse. Each test builds a fresh testing::TestProgram and may write raw bytes into its
 * folder's settings file with writeIni. It then calls the function under test and checks the
 * settings fields, the questions put to the person, the log bytes and the file's bytes or
 * permissions. completeLines and fileBytes build a Windows-1252 file that reads back without loss,
 * and expectedDefault gives what an unread line should hold. The replaceability cases depend on
 * the FileFound state that a start-up read records.
 */
#include "core/Settings.h"
#include "core/SettingsFile.h"
#include "core/SettingsTable.h"
#include "core/SettingsWindowOpener.h"
#include "core/TextFile.h"
#include "support/AnotherAccountsFile.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace quorvel {
namespace {

const QString kQuestion = QStringLiteral("Problem opening parameter file. Update tirovan ini file");

// Counts calls to openSettingsWindow, so a test can tell whether the answer to the question led
// ReadSettingsFile to open the window; tests that don't care pass nullptr instead.
struct RecordingOpener : SettingsWindowOpener {
    void openSettingsWindow(Context&) override { ++opened; }
    int opened = 0;
};

// A complete file whose values survive a read unchanged: every text line
// "v<n>", numbers where the file holds numbers, a scrambled "abc" on line 2,
// "GB" on line 71, empty Pulse login and password, line 72 equal to line 121,
// and a switch-code entry with "¬" on line 160.
QStringList completeLines()
{
    QStringList lines;
    // Every text line starts as "v<n>", so a setting read from the wrong line shows up as the
    // wrong number.
    for (int n = 1; n <= kSettingsLineCount; ++n)
        lines << QStringLiteral("v%1").arg(n);
    // Lines are indexed from zero, so line n sits at n - 1; the lines overwritten below must hold
    // parseable numbers or special content for the read to succeed.
    lines[2 - 1] = QStringLiteral("072747");
    lines[8 - 1] = QStringLiteral("17.5");
    lines[45 - 1] = QString();
    lines[46 - 1] = QString();
    lines[68 - 1] = QStringLiteral("7");
    lines[71 - 1] = QStringLiteral("GB");
    lines[72 - 1] = QStringLiteral("1;0;1");
    lines[120 - 1] = QStringLiteral("45");
    lines[121 - 1] = QStringLiteral("1;0;1");
    lines[125 - 1] = QStringLiteral("4");
    lines[151 - 1] = QStringLiteral("-250");
    // The UTF-8 "¬" separators each become one 0xAC byte through encodeWindows1252, which
    // RoundTripIsByteExact counts as four.
    lines[160 - 1] = QString::fromUtf8("ABC\xc2\xac"
                                       "XYZ\xc2\xac"
                                       "1.50|D\xc2\xac"
                                       "E\xc2\xac"
                                       "2;");
    // Pound and euro signs both exist in Windows-1252, so this line must survive encoding and a
    // round trip.
    lines[161 - 1] = QString::fromUtf8("\xc2\xa3 \xe2\x82\xac");
    return lines;
}

// Each line gets lineEnd, the last one included, so the file always ends with a line end; CR LF is
// the default and LF can be asked for.
QByteArray fileBytes(const QStringList& lines, const char* lineEnd = "\r\n")
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += encodeWindows1252(line) + lineEnd;
    return bytes;
}

// An ASSERT inside this void helper returns only from the helper, not from the calling test;
// opening WriteOnly truncates any earlier file.
void writeIni(const testing::TestProgram& p, const QByteArray& bytes)
{
    QFile f(settingsFilePath(p.folder()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString expectedDefault(const SettingLine& line, const QString& folder, const QString& server)
{
    if (line.line == 3)
        return server;
    QString text = QString::fromUtf8(line.defaultText);
    return text.replace(QStringLiteral("%PROGRAM_FOLDER%"), folder);
}

// With no file, every line keeps its default and counts as not read; the question is asked with a
// default-yes look, but defaultAnswer is false, so the opener is never called.
TEST(ReadSettingsFile, NoFileGivesDefaultsAndAsks)
{
    testing::TestProgram p;
    p.platform.WebDbServer = QStringLiteral("web.example");
    p.person.defaultAnswer = false;
    RecordingOpener opener;
    ReadSettingsFile(p.ctx, &opener);
    for (const SettingLine& line : settingLines())
        EXPECT_EQ(settingText(p.settings, line), expectedDefault(line, p.folder(), QStringLiteral("web.example")))
            << line.line;
    EXPECT_EQ(p.settings.txtDocumentPath, p.folder() + QStringLiteral("/tirovan"));
    EXPECT_EQ(p.settings.txtDefaultTaxRate, 20.0);
    EXPECT_EQ(p.settings.txtTirovanX2, 100);
    EXPECT_EQ(p.settings.GroupContractPriority, QStringLiteral("2"));
    EXPECT_TRUE(p.settings.DatabasePassword.isEmpty());
    EXPECT_EQ(p.person.questions, QStringList{kQuestion});
    EXPECT_EQ(p.person.looks, QList<QuestionLook>{QuestionLook::DefaultYes});
    EXPECT_EQ(opener.opened, 0);
    EXPECT_FALSE(p.state.SettingsChanged);
    // All kSettingsLineCount lines are listed as not read, since none came from a file.
    EXPECT_EQ(p.settings.LinesNotRead.size(), kSettingsLineCount);
    EXPECT_EQ(p.settings.FileFound, SettingsFileFound::Missing);
    EXPECT_TRUE(p.logBytes().contains(" Problem opening parameter file: there is no "));
}

// Ways a tirovan.ini can be there and yet not be read, each with what the
// system says of it.
struct UnreadableFile {
    // Shown by SCOPED_TRACE to say which case failed.
    const char* name;
    // Creates the obstacle at the settings path; only the other-account case fills owner, which
    // the test keeps alive until just after the read.
    std::function<void(const QString& path, std::optional<testing::AnotherAccountsFile>& owner)> make;
    // A substring expected in both FileProblem and the log.
    const char* reason;
};

const UnreadableFile kUnreadableFiles[] =
    {
        {"a file of another account, mode 0600",
         [](const QString& path, std::optional<testing::AnotherAccountsFile>& owner) {
    // The file is written complete before it changes hands, so any failure comes from opening it,
    // not from its content.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(fileBytes(completeLines()));
    f.close();
    owner.emplace(path);
         },
         "Permission denied"},
        {"a folder", [](const QString& path, auto&) { ASSERT_TRUE(QDir().mkpath(path)); }, "is a directory"},
        {"a link that leads nowhere",
         [](const QString& path, auto&) { ASSERT_TRUE(QFile::link(QStringLiteral("/nowhere/tirovan.ini"), path)); },
         "No such file or directory (it is a link to /nowhere/tirovan.ini)"},
        {"a file whose reading fails (an I/O error)",
         [](const QString& path, auto&) { ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), path)); },
         "Input/output error"},
};

// A tirovan.ini that is there but cannot be opened or read is told apart
// from none: start-up keeps every default, as for none, and says why, in
// the log and to the settings window.
TEST(ReadSettingsFile, AFileThatIsThereButCannotBeReadIsToldApartFromNone)
{
    // Each case gets its own TestProgram and folder, so one case's leftovers can't affect the
    // next.
    for (const UnreadableFile& c : kUnreadableFiles) {
        SCOPED_TRACE(c.name);
        testing::TestProgram p;
        p.person.defaultAnswer = false;
        std::optional<testing::AnotherAccountsFile> owner;
        c.make(settingsFilePath(p.folder()), owner);
        ReadSettingsFile(p.ctx, nullptr);
        // Ends the owner right after the read, before the checks.
        owner.reset();
        EXPECT_EQ(p.settings.FileFound, SettingsFileFound::Unreadable);
        // Unreadable, unlike Missing, carries the system's reason in FileProblem.
        EXPECT_TRUE(p.settings.FileProblem.contains(QLatin1String(c.reason))) << p.settings.FileProblem.toStdString();
        EXPECT_EQ(p.settings.LinesNotRead.size(), kSettingsLineCount);
        // A default is still in place, just as when there is no file.
        EXPECT_EQ(p.settings.txtLogin, QStringLiteral("Quorvel"));
        EXPECT_EQ(p.person.questions, QStringList{kQuestion});
        EXPECT_TRUE(p.logBytes().contains(" exists but cannot be ")) << p.logBytes().toStdString();
        EXPECT_TRUE(p.logBytes().contains(c.reason)) << p.logBytes().toStdString();
    }
}

// The settings window replaces only a file start-up read, or none: a file it
// could not read, or one put there since it found none, holds settings the
// window does not show.
TEST(SettingsFileReplaceable, OnlyAFileStartUpReadOrNoneAtAll)
{
    // A minimal readable file holding one line.
    const auto file = [](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("v1\r\n");
    };
    const auto unreadable = [](const QString& path) {
        // Reading through a link to /proc/self/mem fails with an I/O error, as the refusal text
        // below expects.
        ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), path));
    };
    const auto none = [](const QString&) {};
    const struct {
        const char* name;
        SettingsFileFound atStartUp;
        std::function<void(const QString&)> now;
        // The expected error must start with this text, since the error may continue past it.
        const char* refusal; // empty: replaceable
    } cases[] = {
        {"read at start-up", SettingsFileFound::Read, file, ""},
        {"none at start-up, none now", SettingsFileFound::Missing, none, ""},
        {"none at start-up, one put there since", SettingsFileFound::Missing, file,
         "tirovan.ini has been put there since Quorvel started"},
        {"unreadable at start-up and now", SettingsFileFound::Unreadable, unreadable,
         "tirovan.ini exists but cannot be read (Input/output error (it is a link to /proc/self/mem)): Quorvel "
         "will not replace it"},
        {"unreadable at start-up, readable now", SettingsFileFound::Unreadable, file,
         "tirovan.ini can be read now, but it could not when Quorvel started"},
        {"unreadable at start-up, gone now", SettingsFileFound::Unreadable, none, ""},
    };
    // FileFound is set as start-up would have left it, then the file's present state is made, and
    // only then is replaceability asked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TestProgram p;
        p.settings.FileFound = c.atStartUp;
        const QString path = settingsFilePath(p.folder());
        c.now(path);
        const Status replaceable = settingsFileReplaceable(path, p.settings);
        // An empty C string has a zero first char, which marks the cases expected to succeed.
        if (*c.refusal == 0) {
            EXPECT_TRUE(replaceable.ok()) << replaceable.errorText().toStdString();
        } else {
            EXPECT_FALSE(replaceable.ok());
            EXPECT_TRUE(replaceable.errorText().startsWith(QLatin1String(c.refusal)))
                << replaceable.errorText().toStdString();
        }
    }
}

// No file is written, so the question is asked; with the person's answer left as TestProgram sets
// it, the window opens exactly once.
TEST(ReadSettingsFile, AnsweringYesOpensTheSettingsWindow)
{
    testing::TestProgram p;
    RecordingOpener opener;
    ReadSettingsFile(p.ctx, &opener);
    EXPECT_EQ(opener.opened, 1);
}

TEST(ReadSettingsFile, ShortFileKeepsWhatWasReadAndTheCopies)
{
    testing::TestProgram p;
    QStringList lines = completeLines().mid(0, 100);
    lines[45 - 1] = QStringLiteral("pulse-user");
    lines[46 - 1] = QStringLiteral("pulse-pw");
    lines[71 - 1] = QStringLiteral("UK");
    writeIni(p, fileBytes(lines));
    p.person.defaultAnswer = false;
    ReadSettingsFile(p.ctx, nullptr);

    for (const SettingLine& line : settingLines()) {
        if (line.line <= 100 && line.line != 8) {
            EXPECT_EQ(settingText(p.settings, line), lines.at(line.line - 1)) << line.line;
        } else if (line.line != 120 && line.line != 121 && line.line != 8) {
            EXPECT_EQ(settingText(p.settings, line), expectedDefault(line, p.folder(), QString())) << line.line;
        }
    }
    EXPECT_EQ(p.settings.txtDefaultTaxRate, 17.5);
    EXPECT_EQ(p.settings.lblFTP2wayTimer, QStringLiteral("7"));
    EXPECT_EQ(p.settings.txtProgressTwoWayToUse, QStringLiteral("1;0;1"));
    // "UK" stays as read; contrast LongFileIsReadToLine176AndFinished, where a complete read turns
    // "uk" into "GB".
    EXPECT_EQ(p.settings.txtPulseDefaultCountryCode, QStringLiteral("UK"));
    EXPECT_EQ(p.settings.txtPulseLogin, QStringLiteral("pulse-user"));
    EXPECT_EQ(p.settings.txtPulsePassword, QStringLiteral("pulse-pw"));
    EXPECT_EQ(p.settings.DatabasePassword, QStringLiteral("abc"));
    EXPECT_EQ(p.person.questions, QStringList{kQuestion});
    EXPECT_TRUE(p.logBytes().contains("the file ends after line 100 of 176"));
    QList<int> missing;
    for (int line = 101; line <= kSettingsLineCount; ++line)
        missing << line;
    EXPECT_EQ(p.settings.LinesNotRead, missing);
}

TEST(ReadSettingsFile, LongFileIsReadToLine176AndFinished)
{
    testing::TestProgram p;
    QStringList lines = completeLines();
    lines[45 - 1] = QStringLiteral("pulse-user");
    lines[46 - 1] = QStringLiteral("pulse-pw");
    lines[71 - 1] = QStringLiteral("uk");
    lines[72 - 1] = QStringLiteral("0;0;0");
    // Lines past 176, an empty one among them, must be ignored, with no question and nothing
    // logged.
    lines << QStringLiteral("177") << QStringLiteral("x") << QString() << QStringLiteral("180");
    writeIni(p, fileBytes(lines, "\n")); // LF alone is read as well
    ReadSettingsFile(p.ctx, nullptr);

    EXPECT_TRUE(p.person.questions.isEmpty());
    EXPECT_EQ(p.settings.txtPulseDefaultCountryCode, QStringLiteral("GB"));
    EXPECT_TRUE(p.settings.txtPulseLogin.isEmpty());
    EXPECT_TRUE(p.settings.txtPulsePassword.isEmpty());
    EXPECT_EQ(p.settings.lblFTP2wayTimer, QStringLiteral("45"));
    EXPECT_EQ(p.settings.txtXmlSitesToUse, QStringLiteral("1;0;1")); // line 121 wins
    EXPECT_EQ(p.settings.lblOPTranValue, 4);
    EXPECT_EQ(p.settings.txtTirovanX2, -250);
    EXPECT_EQ(p.settings.optHorizonContractPriceType, QStringLiteral("v176"));
    EXPECT_EQ(p.settings.DatabasePassword, QStringLiteral("abc"));
    EXPECT_TRUE(p.settings.LinesNotRead.isEmpty());
    EXPECT_TRUE(p.logBytes().isEmpty());
}

TEST(ReadSettingsFile, CountryCodesOtherThanUkStay)
{
    // Any case of "UK" is changed; other codes are kept as written.
    for (const char* code : {"GB", "IE", "Uk", "uK"}) {
        testing::TestProgram p;
        QStringList lines = completeLines();
        lines[71 - 1] = QLatin1String(code);
        writeIni(p, fileBytes(lines));
        ReadSettingsFile(p.ctx, nullptr);
        // For example, "uK" upper-cased is "UK", so "GB" is expected; "IE" is expected unchanged.
        const QString expected = QString(QLatin1String(code)).toUpper() == QLatin1String("UK")
                                     ? QStringLiteral("GB")
                                     : QString(QLatin1String(code));
        EXPECT_EQ(p.settings.txtPulseDefaultCountryCode, expected) << code;
    }
}

// A line that is not a number of its kind costs that line alone: it keeps
// its default, is named in LinesNotRead and in the log, and every later line
// is read as the file holds it.
TEST(ReadSettingsFile, LinesThatAreNoNumbersKeepTheirDefaultsAndTheRestIsRead)
{
    const struct {
        QList<int> lines;
        const char* text;
    } cases[] = {{{8}, ""},         {{8}, "17,5"}, {{125}, "40000"},         {{125}, "x"},
                 {{151}, "-32769"}, {{151}, ""},   {{8, 125, 151}, "twenty"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lines.first() << " " << c.text);
        testing::TestProgram p;
        p.person.defaultAnswer = false;
        QStringList lines = completeLines();
        for (int bad : c.lines)
            lines[bad - 1] = QLatin1String(c.text);
        writeIni(p, fileBytes(lines));
        ReadSettingsFile(p.ctx, nullptr);
        EXPECT_EQ(p.person.questions, QStringList{kQuestion});
        // Only the bad lines are listed, so a failed line doesn't stop the reading of later ones.
        EXPECT_EQ(p.settings.LinesNotRead, c.lines);
        for (const SettingLine& line : settingLines()) {
            // A bad line is compared with its raw default text.
            if (c.lines.contains(line.line))
                EXPECT_EQ(settingText(p.settings, line), QString::fromUtf8(line.defaultText)) << line.line;
            else
                EXPECT_EQ(settingText(p.settings, line), lines.at(line.line - 1)) << line.line;
        }
        EXPECT_EQ(p.settings.DatabasePassword, QStringLiteral("abc"));
        for (int bad : c.lines)
            EXPECT_TRUE(p.logBytes().contains(QStringLiteral("line %1 is not a").arg(bad).toUtf8())) << bad;
    }
}

// The 2-way walk takes a site that either "Sites to Use" (line 72) or
// "2-way Sites to Use" (line 121) marks "1"; start-up gives both lines that
// list, so the window shows one list in both boxes.
TEST(ReadSettingsFile, ASiteTickedInEitherSitesListTakesPart)
{
    // A "1" at any position in either list gives "1": "1;0" with "0;1" gives "1;1". The result is
    // as long as the longer list, so "0;0" with "0;0;" keeps the empty last item.
    const struct {
        const char* xml;      // line 72
        const char* progress; // line 121
        const char* both;
    } cases[] = {{"1;0;1", "1;0;1", "1;0;1"}, {"1", "", "1"},           {"", "0;1", "0;1"}, {"1;0", "0;1", "1;1"},
                 {"0;0;1", "1", "1;0;1"},     {"1;x", "0;;1", "1;x;1"}, {"", "", ""},       {"0;0", "0;0;", "0;0;"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.xml << " / " << c.progress);
        // Checked directly first, then through a full read, which must put the same merged list
        // into both fields.
        EXPECT_EQ(twoWaySitesToUse(QLatin1String(c.xml), QLatin1String(c.progress)), QLatin1String(c.both));
        testing::TestProgram p;
        QStringList lines = completeLines();
        lines[72 - 1] = QLatin1String(c.xml);
        lines[121 - 1] = QLatin1String(c.progress);
        writeIni(p, fileBytes(lines));
        ReadSettingsFile(p.ctx, nullptr);
        EXPECT_EQ(p.settings.txtXmlSitesToUse, QLatin1String(c.both));
        EXPECT_EQ(p.settings.txtProgressTwoWayToUse, QLatin1String(c.both));
    }
}

TEST(ReadSettingsFile, InvalidScrambledPasswordGivesEmptyPasswordAndALogLine)
{
    // Each code is malformed in a different way next to the valid "072747": one char short, a "G"
    // in it, or one char long.
    for (const char* code : {"07274", "07274G", "0727471"}) {
        testing::TestProgram p;
        QStringList lines = completeLines();
        lines[2 - 1] = QLatin1String(code);
        writeIni(p, fileBytes(lines));
        ReadSettingsFile(p.ctx, nullptr);
        EXPECT_TRUE(p.settings.DatabasePassword.isEmpty()) << code;
        // The raw line is still kept as read, even though no password is made from it.
        EXPECT_EQ(p.settings.txtPasscode, QLatin1String(code));
        EXPECT_TRUE(p.logBytes().contains(" Settings line 2 (Tirovan Code) is not a valid scrambled password"));
        // The log line doesn't repeat the code itself.
        EXPECT_FALSE(p.logBytes().contains(code));
        // A bad password is logged but counts as read, so no question is asked.
        EXPECT_TRUE(p.person.questions.isEmpty());
    }
}

TEST(WriteSettingsFile, RoundTripIsByteExact)
{
    testing::TestProgram p;
    const QByteArray original = fileBytes(completeLines());
    // Confirms each "¬" became a single 0xAC byte before the round trip is judged.
    ASSERT_EQ(original.count('\xac'), 4);
    writeIni(p, original);
    ReadSettingsFile(p.ctx, nullptr);
    ASSERT_TRUE(p.person.questions.isEmpty());

    // Writing into a subfolder keeps the source file untouched, so the comparison is fair.
    QDir(p.folder()).mkdir(QStringLiteral("out"));
    const QString out = settingsFilePath(p.folder() + QStringLiteral("/out"));
    const Status written = writeSettingsFile(out, p.settings);
    ASSERT_TRUE(written) << written.errorText().toStdString();
    EXPECT_EQ(testing::readFileBytes(out), original);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(out).constData(), &info), 0);
    // Only the owner can read and write the new file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(WriteSettingsFile, ReplacesTheOldFileAndLeavesNoTemporaryFile)
{
    testing::TestProgram p;
    writeIni(p, "old\r\n");
    QFile(settingsFilePath(p.folder()))
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    ReadSettingsFile(p.ctx, nullptr);
    ASSERT_TRUE(writeSettingsFile(settingsFilePath(p.folder()), p.settings));
    const QByteArray bytes = testing::readFileBytes(settingsFilePath(p.folder()));
    EXPECT_EQ(bytes.count("\r\n"), kSettingsLineCount);
    EXPECT_TRUE(bytes.startsWith("old\r\n\r\n")); // line 1 read, line 2 (password) empty
    EXPECT_FALSE(QFileInfo(settingsFilePath(p.folder())).permissions() & QFileDevice::ReadOther);
    // Only the log and the settings file remain, so no temporary file is left behind.
    EXPECT_EQ(QDir(p.folder()).entryList(QDir::Files),
              (QStringList{QStringLiteral("Quorvel_Dec_2026.log"), QStringLiteral("tirovan.ini")}));
}

// One line replaced, every other byte as it was: CR LF or LF, a last line
// without its line end, bytes Windows-1252 leaves undefined.
TEST(ReplaceSettingsLine, ChangesThatLineAlone)
{
    const struct {
        const char* name;
        QByteArray before;
        int line;
        QByteArray after;
    } cases[] = {
        {"CrLf", "a\r\nb\r\nc\r\n", 2, "a\r\nX\xac\r\nc\r\n"},
        {"Lf", "a\nb\nc\n", 2, "a\nX\xac\nc\n"},
        {"FirstLine", "a\r\nb\r\n", 1, "X\xac\r\nb\r\n"},
        {"LastLineWithoutItsEnd", "a\r\n\x81\x8d\r\nc", 3, "a\r\n\x81\x8d\r\nX\xac"},
        {"EmptyLine", "a\r\n\r\nc\r\n", 2, "a\r\nX\xac\r\nc\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TestProgram p;
        writeIni(p, c.before);
        // "X¬" is written as the bytes "X\xac".
        const Status s = replaceSettingsLine(settingsFilePath(p.folder()), c.line, QString::fromUtf8("X\xc2\xac"));
        ASSERT_TRUE(s) << s.errorText().toStdString();
        EXPECT_EQ(testing::readFileBytes(settingsFilePath(p.folder())), c.after);
        // Even a patched file is left unreadable by others.
        EXPECT_FALSE(QFileInfo(settingsFilePath(p.folder())).permissions() & QFileDevice::ReadOther);
    }
}

TEST(ReplaceSettingsLine, RefusesAMissingLineOrFileAndValuesTheFileCannotHold)
{
    testing::TestProgram p;
    const QString path = settingsFilePath(p.folder());
    // With no file, the call fails and doesn't create one.
    EXPECT_FALSE(replaceSettingsLine(path, 1, QStringLiteral("x")));
    EXPECT_FALSE(QFile::exists(path));
    writeIni(p, "a\r\nb\r\n");
    for (const auto& [line, value] : {std::pair{3, QStringLiteral("x")}, std::pair{1, QStringLiteral("x\ny")},
                                      std::pair{1, QStringLiteral("\u0416")}}) {
        EXPECT_FALSE(replaceSettingsLine(path, line, value)) << line;
        EXPECT_EQ(testing::readFileBytes(path), QByteArray("a\r\nb\r\n"));
    }
}

TEST(WriteSettingsFile, RefusesValuesTheFileCannotHold)
{
    testing::TestProgram p;
    // No file exists, so every field starts from its default.
    ReadSettingsFile(p.ctx, nullptr);
    const QString path = settingsFilePath(p.folder());

    p.settings.txtCarriage = QStringLiteral("a\r\nb");
    Status st = writeSettingsFile(path, p.settings);
    ASSERT_FALSE(st);
    // A CR LF in a field gives this exact error, naming the line and the field.
    EXPECT_EQ(st.errorText(), QStringLiteral("Settings line 9 (txtCarriage) holds a line break"));

    p.settings.txtCarriage = QStringLiteral("\u0416");
    st = writeSettingsFile(path, p.settings);
    ASSERT_FALSE(st);
    EXPECT_TRUE(st.errorText().startsWith(QStringLiteral("Settings line 9 (txtCarriage)")));
    // Neither failed write creates the file.
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
} // namespace quorvel
