/*
 * Fakes the accounting engine's chain of objects (engine, workspace, posting, item) so that every
 * call on any of them appends to one shared AccountingCalls record, in the order the calls are
 * made. FakeAccountingEngines owns that record and hands it by reference to each engine it
 * creates. Each engine passes it on to the workspaces, postings and items it makes, so the factory
 * must outlive all of them. The results that the code under test reads back (connect, update, next
 * number, last error) come from the record's fields, so a test sets them before the run.
 */
#pragma once
// An accounting engine that records every call as one line and connects or
// posts as told. Passwords are recorded as they are given, so tests can see
// what reached the engine.

#include "adapters/AccountingEngine.h"

#include <QStringList>
#include <list>
#include <utility>
#include <memory>

namespace quorvel::testing {

// A value as a call line shows it: small integer types as numbers, not as
// the characters they hold.
inline QString shownValue(const QVariant& value)
{
    // A QVariant of a char type would turn into its character through toString. toInt keeps the
    // number, so an unsigned char 3 shows as "3".
    switch (value.typeId()) {
    case QMetaType::UChar:
    case QMetaType::SChar:
    case QMetaType::Char:
        return QString::number(value.toInt());
    default:
        return value.toString();
    }
}

struct AccountingCalls {
    QStringList lines;
    // Every header and item value as given ("Header.NAME", "Item.TAX_RATE"),
    // so tests can see the type the engine received.
    QList<std::pair<QString, QVariant>> values;
    bool connectResult = true;
    QVariant updateResult = true;
    // Every GetNextNumber call returns this same value; nothing advances it.
    QVariant nextNumber = 1001;
    AccountingError lastError{0, QString()};
};

class FakeAccountingItem final : public AccountingItem {
public:
    explicit FakeAccountingItem(AccountingCalls& calls) : m_calls(calls) {}
    void setField(const QString& name, const QVariant& value) override
    {
        m_calls.lines << QStringLiteral("Item.%1=%2").arg(name, shownValue(value));
        m_calls.values.append({QStringLiteral("Item.") + name, value});
    }

private:
    AccountingCalls& m_calls;
};

class FakeAccountingPosting final : public AccountingPosting {
public:
    explicit FakeAccountingPosting(AccountingCalls& calls) : m_calls(calls) {}
    void setType(int16_t type) override { m_calls.lines << QStringLiteral("Type=%1").arg(type); }
    QVariant GetNextNumber() override
    {
        m_calls.lines << QStringLiteral("GetNextNumber");
        return m_calls.nextNumber;
    }
    void setHeader(const QString& name, const QVariant& value) override
    {
        m_calls.lines << QStringLiteral("Header.%1=%2").arg(name, shownValue(value));
        m_calls.values.append({QStringLiteral("Header.") + name, value});
    }
    AccountingItem& addItem() override
    {
        m_calls.lines << QStringLiteral("Items.Add");
        // A std::list keeps earlier items in place as more are added, so the returned reference
        // stays valid for as long as the posting lives.
        m_items.emplace_back(m_calls);
        return m_items.back();
    }
    QVariant Update() override
    {
        m_calls.lines << QStringLiteral("Update");
        return m_calls.updateResult;
    }

private:
    AccountingCalls& m_calls;
    std::list<FakeAccountingItem> m_items;
};

class FakeAccountingWorkspace final : public AccountingWorkspace {
public:
    explicit FakeAccountingWorkspace(AccountingCalls& calls) : m_calls(calls) {}
    bool Connect(const QString& path, const QString& login, const QString& password, const QString& name) override
    {
        m_calls.lines << QStringLiteral("Connect %1|%2|%3|%4").arg(path, login, password, name);
        return m_calls.connectResult;
    }
    void Disconnect() override { m_calls.lines << QStringLiteral("Disconnect"); }
    // Every call makes a new posting; postings share only the record, not their items.
    std::unique_ptr<AccountingPosting> CreateObject(const QString& name) override
    {
        m_calls.lines << QStringLiteral("CreateObject %1").arg(name);
        return std::make_unique<FakeAccountingPosting>(m_calls);
    }

private:
    AccountingCalls& m_calls;
};

class FakeAccountingEngine final : public AccountingEngine {
public:
    explicit FakeAccountingEngine(AccountingCalls& calls) : m_calls(calls) {}
    // The line lets a test see when the engine was destroyed relative to the other calls.
    ~FakeAccountingEngine() override { m_calls.lines << QStringLiteral("engine released"); }
    AccountingWorkspace& addWorkspace(const QString& name) override
    {
        m_calls.lines << QStringLiteral("Workspaces.Add %1").arg(name);
        m_workspaces.emplace_back(m_calls);
        return m_workspaces.back();
    }
    AccountingError LastError() const override { return m_calls.lastError; }

private:
    AccountingCalls& m_calls;
    std::list<FakeAccountingWorkspace> m_workspaces;
};

// Creates fake engines for the versions the real table knows.
class FakeAccountingEngines final : public AccountingEngines {
public:
    std::unique_ptr<AccountingEngine> createEngine(const QString& version, QString& error) override
    {
        calls.lines << QStringLiteral("create engine %1").arg(version);
        // Unknown versions are checked against the real class-id table. An empty id yields a null
        // engine with the error text set, and the attempt has already been recorded.
        if (accountingEngineClassId(version).isEmpty()) {
            error = QStringLiteral("No accounting engine for version \"%1\"").arg(version);
            return nullptr;
        }
        return std::make_unique<FakeAccountingEngine>(calls);
    }
    AccountingCalls calls;
};

} // namespace quorvel::testing
