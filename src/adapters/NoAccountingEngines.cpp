/*
 * Stands in where no accounting engine exists. A listed version gets an engine whose workspaces
 * never connect or make objects, and whose error always reports that no engine is installed. An
 * unlisted version gets no engine and an error text.
 */
#include "adapters/AccountingEngine.h"

#include <list>

namespace quorvel {

namespace {

struct VersionClass {
    const char* version;
    const char* classId;
};

// Each known version string, paired with its class id; a version missing here has no engine.
const VersionClass kEngineClasses[] = {
    {"19", "{9C08F1D2-7215-4A33-A445-24EBD1067F4E}"}, {"20", "{3813CB51-2EE9-4317-AD16-D2AA2F09B360}"},
    {"21", "{32F9466C-D217-481E-933C-C898F8D9A9D4}"}, {"22", "{822F6971-7E17-4C51-9CBC-A01B25D534C1}"},
    {"23", "{7697C990-F754-44DF-8552-8AD965F726E6}"}, {"24", "{00D8968C-64D5-4FD5-9457-ADDABC8E03BB}"},
    {"25", "{221A2522-FCDB-4416-85F8-7715495DAA76}"}, {"26", "{313C6D6D-211B-426F-A3FE-9143E6A50EDC}"},
    {"27", "{12F6D4FB-4554-4166-BB3A-7CD513353952}"}, {"28", "{D6C9924D-3E18-45D7-B2B4-09238BF37087}"},
    {"29", "{663048C4-DAEA-4125-9F02-4F1DFB8F4666}"}, {"30", "{966F2F86-3663-4D34-9AFE-06A255594BCF}"},
    {"31", "{43A0ABC0-2A7F-48B8-A410-F6FE91A3C611}"}, {"32", "{2CCBA24E-16DD-4F45-9DA9-C32AD42DF091}"},
};

const QString kNoEngine = QStringLiteral("No accounting engine is installed on this platform");

class NoWorkspace final : public AccountingWorkspace {
public:
    bool Connect(const QString&, const QString&, const QString&, const QString&) override { return false; }
    void Disconnect() override {}
    std::unique_ptr<AccountingPosting> CreateObject(const QString&) override { return nullptr; }
};

class NoEngine final : public AccountingEngine {
public:
    AccountingWorkspace& addWorkspace(const QString&) override
    {
        m_workspaces.emplace_back();
        return m_workspaces.back();
    }
    // Code -1 with the fixed text, whatever was called before.
    AccountingError LastError() const override { return {-1, kNoEngine}; }

private:
    // A std::list keeps earlier workspaces in place as more are added, so every reference
    // addWorkspace returned stays valid while the engine lives.
    std::list<NoWorkspace> m_workspaces;
};

} // namespace

QString accountingEngineClassId(const QString& version)
{
    for (const VersionClass& vc : kEngineClasses) {
        // Exact, case-sensitive match: "19" is found, but " 19" or "19.0" falls through to an
        // empty string.
        if (version == QLatin1String(vc.version))
            return QString::fromLatin1(vc.classId);
    }
    return QString();
}

std::unique_ptr<AccountingEngine> NoAccountingEngines::createEngine(const QString& version, QString& error)
{
    // An unknown version fails with `error` filled in; a known one clears any earlier error.
    if (accountingEngineClassId(version).isEmpty()) {
        error = QStringLiteral("No accounting engine for version \"%1\"").arg(version);
        return nullptr;
    }
    error.clear();
    return std::make_unique<NoEngine>();
}

} // namespace quorvel
