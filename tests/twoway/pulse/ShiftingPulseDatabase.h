#pragma once
// A Pulse database that reads the values of one column otherwise each time,
// as a driver might one it cannot convert the same way twice: it forwards
// every call to the real database and appends a count to each value of that
// column it hands back (nulls stay null).

#include "adapters/Database.h"

#include <memory>

namespace quorvel::testing {

class ShiftingPulseDatabase final : public Database {
public:
    ShiftingPulseDatabase(Database& real, QString column) : m_real(real), m_column(std::move(column)) {}
    // Owning the real database, for a link that opens its own.
    ShiftingPulseDatabase(std::unique_ptr<Database> real, QString column)
        : m_owned(std::move(real)), m_real(*m_owned), m_column(std::move(column))
    {
    }

    Status open(const QString& connectionString) override { return m_real.open(connectionString); }
    bool isOpen() const override { return m_real.isOpen(); }
    void close() override { m_real.close(); }
    Status query(const QString& sql, const QVariantList& params, SqlRows& rows) override
    {
        SqlRows read;
        if (Status s = m_real.query(sql, params, read); !s)
            return s;
        QList<QVariantList> data;
        for (int i = 0; i < read.size(); ++i) {
            QVariantList row;
            for (int c = 0; c < read.columns().size(); ++c) {
                const QVariant value = read.value(i, c);
                row << (read.columns()[c] == m_column && !value.isNull()
                            ? QVariant(value.toString() + QString::number(++m_reads))
                            : value);
            }
            data << row;
        }
        rows = SqlRows(read.columns(), data);
        return Status::success();
    }
    Status execute(const QString& sql, const QVariantList& params, int* rowsAffected) override
    {
        return m_real.execute(sql, params, rowsAffected);
    }
    Status beginTransaction() override { return m_real.beginTransaction(); }
    Status commit() override { return m_real.commit(); }
    Status rollback() override { return m_real.rollback(); }

private:
    std::unique_ptr<Database> m_owned;
    Database& m_real;
    QString m_column;
    int m_reads = 0;
};

} // namespace quorvel::testing
