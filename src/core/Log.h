#pragma once
// The monthly log in the program's folder: "Quorvel_MMM_YYYY.log",
// Windows-1252, CR LF, opened and closed on every entry.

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

    // "dd/MM/yyyy HH:mm:ss" of now: the stamp every log text starts with.
    QString stamp() const;

    static QString fileNameFor(const QDate& date);
    QString folder() const { return m_folder; }

private:
    QString m_folder;
    const Clock& m_clock;
};

} // namespace quorvel
