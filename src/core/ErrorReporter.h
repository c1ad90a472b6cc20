#pragma once
// How a failed step reports itself. Every procedure keeps a tracking marker
// while it runs and, on failure, builds one report: its own context words,
// the failure's description and the tracking label with the marker. Run
// from the clock (silent) the report goes to the log, and to the error text
// when the step handles an order or a back-office record; run by hand it is
// shown in a message window. `reportError` is that one shape; callers do not
// repeat it.

#include <QString>
#include <cstdint>

namespace quorvel {

struct Context;

// Replaces every exact occurrence of `key` in `text` by "[GDPR_ENCRYPTION]".
// An empty key changes nothing.
QString maskEncryptionKey(const QString& text, const QString& key);

// The common reporter: `message` receives the description with the
// encryption key masked; when not silent the message (or "Unexpected Error"
// when it is empty) is shown. The error number and source are given by every
// caller and kept for symmetry; the result is always the empty text.
QString ErrorHandlerControl(Context& ctx, const QString& description, int32_t errorNumber, const QString& source,
                            bool silent, QString& message);

struct ErrorReport {
    QString context;     // the procedure's own words, e.g. "ftp failed."
    QString description; // what the failed operation said
    QString tracking;    // label and marker, e.g. "err tracking: 2.6"

    // context CR LF description CR LF tracking.
    QString text() const;
};

// Where a report goes besides the mode's own place (log or message window).
struct ReportRoute {
    bool toErrorText = false;        // the step handles an order or a back-office record
    bool logWhenInteractive = false; // the step handles a web order: log in both modes
};

// Reports `report` in the mode the silent flag chooses and returns the text
// reported (the encryption key masked). Silent: the log gets date, time and
// the text; the error text, when routed there, gets CR LF, date, " ", time,
// " - " and the text. Interactive: a message window shows the text.
QString reportError(Context& ctx, bool silent, const ErrorReport& report, ReportRoute route = {});

// Appends one entry to the log in the usual shape: date, a blank, time,
// then `message` (which brings its own leading blank, e.g. " Process Started").
void logStamped(Context& ctx, const QString& message);

} // namespace quorvel
