#pragma once
// Pieces the XML order documents (clic2XML, cXML, Horizon) share: their date
// and time forms, the carriage-line rule and the small text rules their
// values go through.

#include <QDateTime>
#include <QString>

namespace quorvel {

struct Settings;

// The order date as "yyyy-MM-dd".
QString xmlOrderDate(const QDateTime& orderDate);

// The order time ("H:m:s" text) as "HH:mm:ss"; a text that is no time of day
// (the empty text included) is written as it stands.
QString xmlOrderTime(const QString& orderTime);

// A carriage line is added when the site has a carriage code and either
// every order carries one (chkPutCarriageOntoEveryOrder "1") or the order
// has a delivery charge above 0.
bool carriageLineDue(const Settings& settings, const QString& carriageCode, double deliveryNet);

// `text` with every blank (U+0020) removed, for "is it empty" tests.
QString withoutBlanks(QString text);

// Despatch notes on one line: every CR LF becomes one blank.
QString notesOnOneLine(QString notes);

} // namespace quorvel
