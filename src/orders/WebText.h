#pragma once
// The web shop's markup and character references in free text, turned into
// plain characters for the back-office order documents.

#include <QString>

namespace quorvel {

// A fixed run of exact-case replacements: the shop's line-break tags become
// CR LF, "<comma>" a comma, "<b>" nothing, "<p>" two CR LF, then numeric
// references ("&#33;" .. "&#163;") their characters. "&#39;" is left alone,
// and the shop's own "&#34;" and "&#62;" come out as "'" and "?".
QString DecodeWebText(const QString& text);

} // namespace quorvel
