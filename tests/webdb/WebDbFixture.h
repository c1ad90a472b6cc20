#pragma once
// A program folder and a web shop database of their own for one web
// database writer test, with the shared connection opened on that database
// through openTirovan. Every statement the writers send is recorded, and a
// test may make chosen ones fail (see RecordingDatabase).

#include "support/RecordingDatabase.h"
#include "support/TestFolder.h"
#include "support/TestWebDatabase.h"
#include "webdb/TirovanConnection.h"

#include <gtest/gtest.h>

namespace quorvel::testing {

struct WebDbFixture {
    explicit WebDbFixture(const QString& label) : web(label)
    {
        web.configure(p.settings);
        if (!web.ready())
            return;
        QString database = web.name();
        opened = openTirovan(p.ctx, connection, database, true);
        EXPECT_TRUE(opened) << "openTirovan failed on " << database.toStdString();
    }

    bool ready() const { return web.ready() && opened; }
    const QStringList& statements() const { return script->statements; }
    int count(const QString& sql, const QVariantList& params = {}) { return web.scalar(sql, params).toInt(); }
    QString log() const { return QString::fromLatin1(p.logBytes()); }

    TestProgram p;
    TestWebDatabase web;
    std::shared_ptr<RecordingDatabase::Script> script = std::make_shared<RecordingDatabase::Script>();
    TirovanConnection connection{RecordingDatabase::factory(script)};
    bool opened = false;
};

} // namespace quorvel::testing
