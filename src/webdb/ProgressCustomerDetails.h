#pragma once
// Two details of a back-office customer that the Progress control files
// carry beside the customer itself, written into the web database of the
// site being processed over the shared connection: a new description for one
// of its addresses, and a cost centre. Every value is bound; free texts are
// stored with "'" as "&#39;", accounts, references and codes as they stand.
// A detail whose account is blank is refused (webDataRefusal) before any
// statement: a blank account would find the shop's own customers, whose
// account is blank too.

#include "core/Status.h"

#include <QString>

namespace quorvel {

class TirovanConnection;

// The address `addressReference` of `account` (the first whose idOP is the
// account and BackOfficeAccount the reference) gets `description`, but only
// while its description is blank or "Default": a description the shop's
// customer chose is kept. Nothing when there is no such address. Fails when
// a statement fails.
Status SetProgressAddressDescription(TirovanConnection& connection, const QString& account,
                                     const QString& addressReference, const QString& description);

// Cost centre `code` is added to the web customer of `account` (the one the
// customer writer picks: a complete customer before one left half written)
// as AddCostCentre (webdb/CostCentres.h) adds it, with the Progress link's
// user mark; a description of exactly "NULL" is the code. Nothing when the
// account has no web customer. Fails when a statement fails.
Status AddCustomerCostCentre(TirovanConnection& connection, const QString& account, const QString& code,
                             const QString& description);

} // namespace quorvel
