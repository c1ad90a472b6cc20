#pragma once
// A Pulse link test's world: a program folder, a Pulse database file of its
// own (SQLite through ODBC, as the product reaches Access), and a web shop
// database on the loopback MariaDB, the shared connection opened on it, with
// one run of the link over both for site 1. The web connection records its
// statements in `webScript`, whose failWhen can fail one, or change the
// Pulse database while the link is busy, as Pulse itself would.

#include "core/SiteValues.h"
#include "support/RecordingDatabase.h"
#include "support/TestFolder.h"
#include "support/TestPulseDatabase.h"
#include "support/TestWebDatabase.h"
#include "twoway/pulse/PulseRun.h"
#include "webdb/TirovanConnection.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quorvel::testing {

struct PulseFixture {
    explicit PulseFixture(const QString& label) : web(label)
    {
        web.configure(p.settings);
        pulse.configure(p.settings, p.platform);
        site.databaseName = web.name();
        site.documentPath = p.folder();
        if (!web.ready() || !pulse.ready())
            return;
        QString database = web.name();
        opened = openTirovan(p.ctx, connection, database, true);
        EXPECT_TRUE(opened) << "openTirovan failed on " << database.toStdString();
    }

    bool ready() const { return web.ready() && pulse.ready() && opened; }
    int webCount(const QString& sql, const QVariantList& params = {}) { return web.scalar(sql, params).toInt(); }
    int pulseCount(const QString& sql, const QVariantList& params = {}) { return pulse.scalar(sql, params).toInt(); }
    QString log() const { return QString::fromLatin1(p.logBytes()); }

    // A run of the link as the driver makes it, on the REST route when the
    // site has a key.
    PulseRun run() { return PulseRun{p.ctx, pulse.db(), connection, site, true, catalogueIds}; }

    TestProgram p;
    TestWebDatabase web;
    TestPulseDatabase pulse;
    SiteValues site;
    QStringList catalogueIds;
    std::shared_ptr<RecordingDatabase::Script> webScript = std::make_shared<RecordingDatabase::Script>();
    TirovanConnection connection{RecordingDatabase::factory(webScript)};
    bool opened = false;
};

// Texts as gtest shows them readably in a failure.
inline std::vector<std::string> lines(const QStringList& texts)
{
    std::vector<std::string> out;
    for (const QString& t : texts)
        out.push_back(t.toStdString());
    return out;
}

// The rows of `sql` as "column=value|column=value" texts ("NULL" for null).
inline std::vector<std::string> tableRows(Database& db, const QString& sql, const QVariantList& params = {})
{
    SqlRows rows;
    if (Status s = db.query(sql, params, rows); !s) {
        ADD_FAILURE() << sql.toStdString() << ": " << s.errorText().toStdString();
        return {};
    }
    QStringList out;
    for (int i = 0; i < rows.size(); ++i) {
        QStringList fields;
        for (const QString& column : rows.columns())
            fields << column + QLatin1Char('=')
                          + (rows.isNull(i, column) ? QStringLiteral("NULL") : rows.value(i, column).toString());
        out << fields.join(QLatin1Char('|'));
    }
    return lines(out);
}

} // namespace quorvel::testing
