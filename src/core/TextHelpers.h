#pragma once
// Small text routines every part of the program shares: fields of delimited
// lists (how per-site settings are split), "yyyy-mm-dd" dates, the web
// database connection details, escaping for SQL and XML, fixed-width text and
// folder creation. None keeps state.

#include <QDate>
#include <QString>
#include <cstdint>

namespace quorvel {

// The line end of every file, log entry and report text.
inline const QString kCrLf = QStringLiteral("\r\n");

struct Context;
struct Settings;

// Field `first` (counted from 1) of `list` split at `delimiter`; when `last`
// is above 1, fields first..min(last, n) joined by the delimiter. An empty
// list has no fields; a field number past the end gives the empty text.
// A first field number below 1 is a caller's mistake and gives the empty text.
QString GetField(const QString& list, int32_t first, const QString& delimiter, int32_t last = 0);

// Per-site settings: field `site` (from 1) of a ";"-separated setting.
inline QString siteField(const QString& setting, int32_t site)
{
    return GetField(setting, site, QStringLiteral(";"), 0);
}

// Writes the date held in `date` back as "dd/MM/yyyy" and returns it as
// "yyyy-MM-dd"; any time part is dropped. A text that is not a date stays as
// it is and the pieces are cut from it as they stand (so "" gives "--").
QString FormatDateDMY(QString& date);
// The same for a date already parsed.
QString FormatDateDMY(const QDate& date);

// "|" login "|" server "|" port "|" database "|" password, from the settings.
void GetWebDbConnectionSpec(const Settings& settings, QString& spec);

// True when `text` is one or more of the digits 0-9 and nothing else: the
// test for ids and numbers that go into statements, URLs or file names
// (no sign, blank, point, exponent or other script's digits).
bool isDigitsOnly(const QString& text);

// True when `text` is empty once its blanks (" ") are removed; a tab, line
// break or no-break space counts as content.
bool isBlankText(const QString& text);

// For a single-quoted MySQL literal: ' becomes "&#39;", then \ becomes \\.
QString EscapeSqlText(const QString& text);
// The stored-data step of EscapeSqlText only (' becomes "&#39;"), for values
// that are bound as parameters rather than written into the statement.
QString EscapeSqlValue(const QString& text);

// & -> &amp;, < and > -> blank, ` " ° and no-break space -> ', £ -> &#163;,
// € -> &#8364;. Meant for element content.
QString EscapeXmlText(const QString& text);

// Cut to `width` characters, or padded with blanks to it (in front when
// `rightAlign`). A width of 0 or below gives the empty text.
QString PadFixedWidth(const QString& text, int32_t width, bool rightAlign);

// Creates every missing level of `path` ("\" and "/" both separate levels).
// The first level (a drive, or the root of an absolute path) is never
// created; the walk stops at the first empty level. A level that cannot be
// created is logged and ends the walk; the caller is not told.
void CreateFolderPath(Context& ctx, const QString& path);

// "\" in a stored path read as a separator: the path with "/" only.
QString normalizeSeparators(const QString& path);

// Whether `text` holds a control character (U+0000 to U+001F, or DEL): names
// from outside that hold one cannot go into a command, header or log line.
bool hasControlCharacter(const QString& text);
// `text` with each control character shown as "?", so that a name from
// outside cannot start a log line of its own.
QString controlsShown(QString text);

} // namespace quorvel
