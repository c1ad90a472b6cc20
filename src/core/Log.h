#pragma once
// The monthly log in the program's folder: "Quorvel_MMM_YYYY.log",
// Windows-1252, CR LF, opened and closed on every entry.

#include <QByteArray>
#include <QDate>
#include <QString>

namespace quorvel {

class Clock;

inline constexpr char kVersionText[] = "v 4.127.0";

class Log {
public:
    Log(QString folder, const Clock& clock);

    // Appends one entry. On return `text` holds the prefixed entry
    // ("v 4.127.0 - " + what it held), as callers that reuse it expect.
    // Never reports a failure: a lost entry is lost silently.
    void writeLog(QString& text);
    // Convenience for a caller that does not reuse its text.
    void write(QString text) { writeLog(text); }
    // Appends stamp() + `text` as one entry. The stamp and the month's file
    // come from one reading of the clock: an order writes such entries, and
    // each reading of the local time asks the system for the time zone.
    void writeStamped(const QString& text);

    // "dd/MM/yyyy HH:mm:ss" of now: the stamp every log text starts with.
    QString stamp() const;
    // The same stamp for `at`.
    static QString stampOf(const QDateTime& at);

    static QString fileNameFor(const QDate& date);
    QString folder() const { return m_folder; }

private:
    // Appends the prefixed `text` to the file of the month of `date`.
    void append(const QDate& date, QString& text);

    QString m_folder;
    const Clock& m_clock;
    // The file of the last entry's month, kept so that each entry does not
    // build its name again.
    int m_pathMonth = -1; // year * 12 + month - 1 of m_path
    QByteArray m_path;
};

} // namespace quorvel
