#pragma once
// The back office's customer control files ("..._control.txt"): one record a
// line, a keyword at the very start of the line followed directly by the
// record's comma-separated fields. Text fields stand in single quotes (a
// comma inside quotes belongs to the field, a doubled quote in an address
// is a quote); a text of several lines arrives as quoted pieces joined by
// "+CHAR(13)+CHAR(10)+". A comma inside quotes travels as "+Char(44)+" and
// is turned back into "," only in the company name and the address text, as
// the back office's other fields are taken as they stand.
//
// The records, with the field that names their account:
//
//   addAccountFromProgress        the account (field 1) and its customer
//   addAccountVat                 (field 1) nothing is kept from it
//   addAddress                    (field 3) an address; reference "0" (field
//                                 4) is the account's invoice address
//   addNewAddressReference        (field 1) a new description for an address
//   addNewReferenceElementOption  (field 3) a cost centre of the account
//   addReferenceElementOption     (field 3) the same
//
// A line that starts with none of them is ignored.

#include <QString>
#include <QStringList>

namespace quorvel {

enum class ProgressControlKind {
    None,
    Account,
    Vat,
    Address,
    AddressReference,
    CostCentre,
};

struct ProgressControlLine {
    ProgressControlKind kind = ProgressControlKind::None;
    QStringList fields; // field k is fields[k - 1]
    QString key;        // the record's account, every blank removed

    // Field k (from 1), "" past the last.
    QString field(int k) const { return k >= 1 && k <= fields.size() ? fields.at(k - 1) : QString(); }
};

// One line, decoded as the back office encodes it (see above).
ProgressControlLine decodeProgressControlLine(const QString& line);

// The lines of an address text (field 2 of an address record), in order,
// empty ones kept, with "+Char(44)+" back as ",".
QStringList progressAddressLines(const QString& addressText);

// A field with "+Char(44)+" back as "," (the company name).
QString progressFieldWithCommas(const QString& field);

} // namespace quorvel
