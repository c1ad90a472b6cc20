#pragma once
// The accounting engine the "Sage" back office posts through: an engine per
// installed version, a workspace connected to the company's data, and
// posting objects (sales orders and invoices) made by the workspace.
//
// This platform has no such engine: the one real implementation
// (NoAccountingEngines) never connects, so a "Sage" back office reports
// "Cannot connect to Sage" at start-up and processing cannot start. Tests use
// a recording fake.

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>

namespace quorvel {

// The engine's LastError: a number and the engine's text.
struct AccountingError {
    int32_t Code = 0;
    QString Text;
};

// One item (line) of a posting; fields are set by name.
class AccountingItem {
public:
    virtual ~AccountingItem() = default;
    // Fields.Item(name).Value = value
    virtual void setField(const QString& name, const QVariant& value) = 0;
};

// A posting object made by CreateObject ("SOPPost" or "InvoicePost").
class AccountingPosting {
public:
    virtual ~AccountingPosting() = default;
    virtual void setType(int16_t type) = 0; // Type
    virtual QVariant GetNextNumber() = 0;
    virtual void setHeader(const QString& name, const QVariant& value) = 0; // Header(name).Value
    // Items.Add: a new item owned by the posting, valid while it lives.
    virtual AccountingItem& addItem() = 0;
    // Update: true when posted; a null result counts as false with the caller.
    virtual QVariant Update() = 0;
};

// A workspace added to an engine (Workspaces.Add).
class AccountingWorkspace {
public:
    virtual ~AccountingWorkspace() = default;
    virtual bool Connect(const QString& dataPath, const QString& login, const QString& password,
                         const QString& name) = 0;
    virtual void Disconnect() = 0;
    // A posting object by name; null when the engine does not know the name.
    virtual std::unique_ptr<AccountingPosting> CreateObject(const QString& name) = 0;
};

// One engine of an installed version.
class AccountingEngine {
public:
    virtual ~AccountingEngine() = default;
    // Workspaces.Add(name): the workspace is owned by the engine.
    virtual AccountingWorkspace& addWorkspace(const QString& name) = 0;
    virtual AccountingError LastError() const = 0;
};

// Creates the engine of a version ("19" to "32", the setting cmbSage).
class AccountingEngines {
public:
    virtual ~AccountingEngines() = default;
    // Null with `error` set when no engine of that version can be created
    // (a version outside the table, or the version's engine not installed).
    virtual std::unique_ptr<AccountingEngine> createEngine(const QString& version, QString& error) = 0;
};

// The class identifier of the engine of a version, or "" when the version is
// not one of "19" to "32".
QString accountingEngineClassId(const QString& version);

// The real engines of this platform: every known version gives an engine
// whose workspaces never connect (no engine is installed here).
class NoAccountingEngines final : public AccountingEngines {
public:
    std::unique_ptr<AccountingEngine> createEngine(const QString& version, QString& error) override;
};

} // namespace quorvel
