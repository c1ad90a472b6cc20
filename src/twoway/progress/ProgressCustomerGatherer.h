#pragma once
// Turns the decoded lines of a customer control file into what must be
// written to the web shop, in order. The lines of one account gather into a
// pending customer with its delivery addresses; it is written when a line of
// another account comes, when a new account line comes (even for the same
// account), before an address-reference or cost-centre line, and at the end
// of the file. A delivery address read while no customer is pending is sent
// on its own. The gatherer writes nothing itself: the customer import runs
// its steps on the site's web database or through the platform's REST API.

#include "platform/CustomerRecord.h"
#include "twoway/progress/ProgressControlFile.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

struct Settings;

struct ProgressControlOptions {
    // Set: lines of accounts that do not begin with it (exactly) are ignored.
    std::optional<QString> accountPrefix;
    QString defaultCountryCode;             // for a blank country code
    bool useAddressDescription = false;     // the invoice address is described "0"
    bool firstFieldForAddressTitle = false; // addresses are described by their first line

    // chkProgressProcessDifferentWebSitesBasedOnAccountPrefix with the site's
    // new-customer prefix, txtPulseDefaultCountryCode,
    // chkProgressUseAddressDescription, chkProgressFirstFieldForAddressTitle.
    static ProgressControlOptions fromSettings(const Settings& settings, const QString& newCustomerPrefix);
};

struct ProgressControlStep {
    enum class Kind {
        WriteCustomer,         // customer, addresses
        MissingEmail,          // customer: its account is reported, nothing written
        SendAddress,           // addresses: one delivery address of no pending customer
        SetAddressDescription, // account, reference, description
        AddCostCentre,         // account, reference (the code), description
    };
    Kind kind;
    CustomerRecord customer;
    QList<CustomerRecord> addresses; // element 0 unused, as the address writers take them
    QString account;
    QString reference;
    QString description;
};

class ProgressCustomerGatherer {
public:
    explicit ProgressCustomerGatherer(ProgressControlOptions options);

    // The steps that one line of the file calls for.
    QList<ProgressControlStep> take(const QString& line);
    // The steps the end of the file calls for.
    QList<ProgressControlStep> finish();

private:
    bool isPending() const { return !m_customer.AccountCode.isEmpty(); }
    // The pending customer as a step (when its e-mail address passes, or
    // `reportMissingEmail`), then nothing pending.
    void writePending(QList<ProgressControlStep>& steps, bool reportMissingEmail);
    void clearPending();
    void takeAccount(const ProgressControlLine& line);
    void takeInvoiceAddress(const ProgressControlLine& line);
    CustomerRecord deliveryAddress(const ProgressControlLine& line) const;
    QString countryCode(const QString& field) const;

    ProgressControlOptions m_options;
    CustomerRecord m_customer;
    QList<CustomerRecord> m_addresses{CustomerRecord{}};
    QString m_companyName; // of the last account line, read or not
    std::optional<QString> m_previousKey;
};

} // namespace quorvel
