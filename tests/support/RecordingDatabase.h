#pragma once
// A Database that forwards to the real ODBC one and records every statement
// it is given; a test can make chosen statements fail, to see what a writer
// leaves behind when it stops half way. Plug it into a TirovanConnection
// through the connection's factory.

#include "adapters/Database.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace quorvel::testing {

class RecordingDatabase final : public Database {
public:
    struct Script {
        QStringList statements; // every query and execute, in order
        // When set and true for a statement, that statement fails (with
        // "Injected failure") instead of reaching the server.
        std::function<bool(const QString& sql)> failWhen;
        // The driver's error number the injected failure carries (e.g.
        // "2013", a lost connection); none when empty.
        QString failureCode;
        // The values of the statement last recorded (failWhen may look).
        QVariantList lastParams;
    };

    explicit RecordingDatabase(std::shared_ptr<Script> script)
        : m_script(std::move(script)), m_real(createOdbcDatabase())
    {
    }

    Status open(const QString& connectionString) override { return m_real->open(connectionString); }
    bool isOpen() const override { return m_real->isOpen(); }
    void close() override { m_real->close(); }

    Status query(const QString& sql, const QVariantList& params, SqlRows& rows) override
    {
        if (Status s = record(sql, params); !s)
            return s;
        return m_real->query(sql, params, rows);
    }
    Status execute(const QString& sql, const QVariantList& params, int* rowsAffected) override
    {
        if (Status s = record(sql, params); !s)
            return s;
        return m_real->execute(sql, params, rowsAffected);
    }
    Status beginTransaction() override { return m_real->beginTransaction(); }
    Status commit() override { return m_real->commit(); }
    Status rollback() override { return m_real->rollback(); }

    // A connection factory that makes recording databases sharing `script`.
    static std::function<std::unique_ptr<Database>()> factory(std::shared_ptr<Script> script)
    {
        return [script] { return std::make_unique<RecordingDatabase>(script); };
    }

private:
    Status record(const QString& sql, const QVariantList& params)
    {
        m_script->statements << sql;
        m_script->lastParams = params;
        if (m_script->failWhen && m_script->failWhen(sql))
            return Status::failure(QStringLiteral("Injected failure"), m_script->failureCode);
        return Status::success();
    }

    std::shared_ptr<Script> m_script;
    std::unique_ptr<Database> m_real;
};

} // namespace quorvel::testing
