#pragma once
// How the Pulse link runs its statements on the Pulse database. Every value
// is bound; a failed statement throws PulseFailure with the driver's text,
// and the step that ran it turns that into the report its Part of the link
// gives (see PulseReports.h). A step's own refusals (a contact without a
// name) throw the same type.

#include "adapters/Database.h"
#include "webdb/WebDbStatements.h"

#include <QString>
#include <QVariantList>
#include <optional>

namespace quorvel {

struct PulseFailure {
    QString text;
};

class PulseStatements {
public:
    explicit PulseStatements(Database& db) : m_db(db) {}

    SqlRows query(const QString& sql, const QVariantList& params = {});
    void execute(const QString& sql, const QVariantList& params = {});
    // The same, giving the rows the statement changed.
    int executeCounting(const QString& sql, const QVariantList& params = {});

private:
    Database& m_db;
};

// Runs one step of the link, which may read the Pulse database and write the
// web database. Nothing when it went through; else the text of the failure
// that ended it (a statement of either database, or the step's own refusal).
// A failed web-database statement is also given to `webFailure`.
template <typename Step>
std::optional<QString> failureOf(Step&& step, Status* webFailure = nullptr)
{
    try {
        step();
        return std::nullopt;
    } catch (const PulseFailure& failure) {
        return failure.text;
    } catch (const WebDbFailure& failure) {
        if (webFailure)
            *webFailure = failure.status;
        return failure.status.errorText();
    }
}

// A Pulse key (CustID and the like, an Access Long) as the statements bind
// it: a 32-bit whole number when it is one, else the text as it stands (no
// key of Pulse's; the statement then finds nothing); null when empty.
QVariant pulseKey(const QString& id);

// A column as text; null reads as "". Whole numbers come back without a
// decimal part, whatever type the driver gives them.
QString pulseText(const SqlRows& rows, int row, const QString& column);

// A number column; nothing when it is null or holds no number.
std::optional<double> pulseNumber(const SqlRows& rows, int row, const QString& column);

} // namespace quorvel
