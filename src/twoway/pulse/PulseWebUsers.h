#pragma once
// Web users that the Pulse link makes for a customer's branches and
// contacts: the user row with its settings row (no administrator; may
// order and choose addresses; orders authorised).

#include "webdb/WebCustomerValues.h"

#include <QString>

namespace quorvel {

class WebDbStatements;

struct PulseWebUser {
    ContactName name; // splitContactName of the Pulse contact name
    QString company;
    QString email;
    QString password;
    QString phone;
    QString fax;
    QString customerType; // idCustomerType
    QString deliveryAddressId;
    QString invoiceAddressId;
    QString webCustomerId;
};

// Inserts `user` into customers_users (texts in the shop's stored form,
// no mobile, active, no cost centre or department, gender 0) and its
// customers_settings row. Throws WebDbFailure when a statement fails.
void insertPulseWebUser(WebDbStatements& web, const PulseWebUser& user);

} // namespace quorvel
