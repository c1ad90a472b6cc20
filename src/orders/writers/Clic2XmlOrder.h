#pragma once
// Back office "Prima": the order as one clic2XML message, dropped as
// "ord_[<prefix>_]<order id>.xml" in the site's order folder, where the back
// office collects it. Windows-1252 text, CR LF where the message breaks its
// lines, written in one piece.

#include "orders/OrderRecords.h"

#include <QString>

namespace quorvel {

struct Context;
class TirovanConnection;
class XmlValues;

// The site's values the message uses.
struct Clic2XmlSite {
    QString sitePrefix;
    QString surferAccount;
    QString carriageCode;
    QString carriageDescription;
};

// The message for `order` with `departmentCode` as its D1Ref. Every value
// goes in through `xml` (ISO-8859-1), so an "&" comes out as "&amp;" as the
// format asks, and a "<", a character the declared encoding lacks or a
// control character cannot break the message.
QString buildClic2XmlText(const Context& ctx, const QString& orderId, int32_t lineCount, const Clic2XmlSite& site,
                          const QString& departmentCode, const OrderRecords& order, XmlValues& xml);

// "ord_", the prefix and "_" when there is one, the order id, ".xml".
QString clic2XmlFileName(const QString& sitePrefix, const QString& orderId);

// Writes the message into `orderFolder`. The department code comes from the
// order header on the REST route (`webDatabase` null) and from the web
// database otherwise. On any failure logs "Error (<step>) <cause>" with the
// time, shows "Error creating xml file" unless `silent`, puts the cause in
// `failureDetail` when given, and returns false.
bool WriteClic2XmlOrder(Context& ctx, const QString& orderId, int32_t lineCount, const Clic2XmlSite& site,
                        const QString& orderFolder, bool silent, const OrderRecords& order,
                        TirovanConnection* webDatabase, QString* failureDetail = nullptr);

} // namespace quorvel
