/*
 * Builds the two Pulse order layouts as text made of CR LF ended records, and writes each one as a
 * single file. Each layout has its own builder, interfaceRecords or pulseOrderRecords, which adds
 * its records to a PulseRecords. PulseRecords checks every value as it is added and keeps the
 * first one that would break the file's structure. The build functions return only the text. The
 * write functions pass the records to write, which refuses the whole file when a check failed and
 * otherwise hands the text to writeOrderFile.
 */
#include "orders/writers/PulseOrderCsv.h"

#include "core/Context.h"
#include "core/Numbers.h"
#include "core/OrderFile.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "orders/writers/RecordFieldCheck.h"

#include <algorithm>

namespace quorvel {

namespace {

QString commasToBlanks(QString text)
{
    return text.replace(QLatin1Char(','), QLatin1Char(' '));
}

QString withoutBlanks(QString text)
{
    return text.remove(QLatin1Char(' '));
}

// Blanks are taken out of the account; when the ordering customer's account holds nothing else,
// the surfer account stands in, also without blanks.
QString accountOf(const OrderRecords& order, const QString& surferAccount)
{
    const QString account = withoutBlanks(order.ordCustomer.AccountCode);
    return account.isEmpty() ? withoutBlanks(surferAccount) : account;
}

QString orderDate(const OrderHeader& header)
{
    // Only the date part is written, as day/month/four-digit year.
    return header.OrderDate.date().toString(QStringLiteral("dd/MM/yyyy"));
}

QString deliveryAddressLine(const OrderRecords& order, int k)
{
    // Commas are blanked before the split, so line k of the delivery address keeps its own text
    // with blanks in their place.
    return GetField(commasToBlanks(order.delCustomer.Address), k, kCrLf, 0);
}

QString despatchNotes(const OrderHeader& header)
{
    // Commas and CR LF pairs become blanks so the notes fit one record; a lone CR or LF stays and
    // then fails the check. The result is cut to 250 characters.
    QString notes = commasToBlanks(header.DespatchNotes);
    notes.replace(kCrLf, QStringLiteral(" "));
    return notes.left(250);
}

// One value of a record. `name` names it in a failure text; a "%1" in it
// takes `number` (the line or address line).
struct Field {
    // A literal kept as a pointer, turned into a QString only when a check fails.
    const char* name;
    QString value;
    // Zero means the name has no "%1" to fill.
    int number = 0;
};

// The records of one layout, each ended by CR LF, and the first value that
// would change the structure of the file: a line break in any value, or a
// comma in a value that other fields of its record follow.
class PulseRecords {
public:
    // A record of one value: a comma there is just text.
    void add(const char* name, const QString& value, int number = 0) { add({{name, value, number}}); }

    // A record of comma-separated fields.
    void add(std::initializer_list<Field> fields)
    {
        QString record;
        // Counts the fields still after the current one: for five fields it runs 4, 3, 2, 1, 0, so
        // only the last field may hold a comma.
        qsizetype left = qsizetype(fields.size());
        for (const Field& f : fields) {
            --left;
            check(f, left > 0 ? kCommaOrLineBreak : kLineBreakChars);
            record += f.value;
            if (left > 0)
                record += QLatin1Char(',');
        }
        // The record is appended even when a check failed; the failure stays in fieldsFit and
        // write refuses the file.
        AppendCsvText(text, record, true);
    }

    QString text;
    // Holds the first failure only: once it is set, check returns at once and later values are not
    // looked at.
    Status fieldsFit = Status::success();

private:
    void check(const Field& f, QStringView separators)
    {
        if (!fieldsFit)
            return;
        // The field's name is only wanted for a failure.
        if (std::none_of(f.value.begin(), f.value.end(), [&](QChar c) { return separators.contains(c); }))
            return;
        // Most values hold no separator, so the name is built, and its %1 filled, only on the
        // failing path; checkRecordField then names the separator.
        const QString name = f.number ? QString::fromLatin1(f.name).arg(f.number) : QString::fromLatin1(f.name);
        fieldsFit = checkRecordField(name, f.value, separators);
    }
};

// One record per order line: the fields as they stand.
void addLineRecord(PulseRecords& r, const OrderLine& line, int i, bool withNumber)
{
    // The interface layout puts the line number first; the PULSE ORDER layout leaves it out, so
    // its line records have four fields.
    const Field code{"product code of line %1", line.ProductCode, i};
    const Field price{"unit price of line %1", formatMoney(line.UnitNet), i};
    const Field quantity{"quantity of line %1", QString::number(line.QtyOrdered), i};
    const Field costCentre{"cost-centre code of line %1", line.CostCentreCode, i};
    if (withNumber)
        r.add({{"number of line %1", QString::number(i), i}, code, price, quantity, costCentre});
    else
        r.add({code, price, quantity, costCentre});
}

// A failure says why: the order's own data, or the system's reason for a
// folder or disk fault ("No such file or directory", "No space left on
// device") under the dispatcher's "Check that the path exists".
bool write(const QString& folder, const QString& name, const PulseRecords& records, QString* failure)
{
    // A failed check stops the write, so no file with shifted or extra records reaches the folder.
    Status s = records.fieldsFit;
    if (s)
        s = writeOrderFile(folder, name, records.text);
    // failure is set only when something failed, and may be null.
    if (!s && failure)
        *failure = s.errorText();
    return s.ok();
}

PulseRecords interfaceRecords(const Context& ctx, const QString& orderId, int32_t lineCount, double totalLineNet,
                              const QString& sitePrefix, const QString& surferAccount, const OrderRecords& order,
                              QString* fileName)
{
    const OrderHeader& h = order.header;
    // With prefix "S1" and order "1001" the reference is "S1_1001", which also names the file
    // "S1_1001.csv".
    const QString reference = sitePrefix.isEmpty() ? orderId : sitePrefix + QLatin1Char('_') + orderId;
    PulseRecords r;
    // The head record: five comma-separated fields, the second always empty.
    r.add({{"order reference", reference},
           {"second head field", QString()},
           {"account", accountOf(order, surferAccount)},
           {"ordering customer's name", order.ordCustomer.Name},
           {"order date", orderDate(h)}});

    const QString poRef = commasToBlanks(h.PORef);
    QString buyersReference;
    // A site prefix always gives prefix_id-PO. With no prefix, the order id goes in front only
    // when chkExcludeWebNoFromBuyersOrderNumber is "0"; any other value leaves the PO reference
    // alone. Order "1001" with PO "PO7" gives "1001-PO7" or "PO7".
    if (!sitePrefix.isEmpty())
        buyersReference = sitePrefix + QLatin1Char('_') + orderId + QLatin1Char('-') + poRef;
    else if (ctx.settings.chkExcludeWebNoFromBuyersOrderNumber == QLatin1String("0"))
        buyersReference = orderId + QLatin1Char('-') + poRef;
    else
        buyersReference = poRef;
    // Cut to 50 characters after it is built, so a long PO reference loses its end rather than the
    // order id.
    r.add("buyer's reference", buyersReference.left(50));

    // The company and each of the four delivery address lines get a fixed width of 50 through
    // PadFixedWidth.
    r.add("ordering company name", PadFixedWidth(commasToBlanks(order.ordCustomer.CompanyName), 50, false));
    for (int k = 1; k <= 4; ++k)
        r.add("delivery address line %1", PadFixedWidth(deliveryAddressLine(order, k), 50, false), k);
    r.add("delivery postcode", order.delCustomer.Postcode);
    r.add({{"delivery branch code", order.delCustomer.DeliveryBranchCode},
           {"delivery charge", formatMoney(h.DeliveryNet)}});
    r.add("despatch notes", despatchNotes(h));
    // order.lines is read from index 1 to lineCount, so lineCount must not exceed the lines held.
    for (int i = 1; i <= lineCount; ++i)
        addLineRecord(r, order.lines[i], i, true);
    // totalLineNet is written as given; this layout does not recompute it.
    r.add("order total", formatMoney(totalLineNet));
    if (fileName)
        *fileName = reference + QStringLiteral(".csv");
    return r;
}

PulseRecords pulseOrderRecords(const QString& orderId, int32_t lineCount, double& totalLineNet,
                               const QString& surferAccount, const OrderRecords& order)
{
    // The total is reset and rebuilt from the lines, replacing the caller's value: unit prices
    // 2.504 and 1.00 with quantities 3 and 2 give 7.50 + 2.00 = 9.50.
    totalLineNet = 0;
    for (int i = 1; i <= lineCount; ++i)
        totalLineNet += roundMoney(order.lines[i].UnitNet) * order.lines[i].QtyOrdered;

    const OrderHeader& h = order.header;
    const CustomerRecord& ord = order.ordCustomer;
    const CustomerRecord& del = order.delCustomer;
    // Delivery and ordering customer count as one address when their web address ids match; only
    // then do ordering values fill blank delivery ones.
    const bool sameAddress = del.WebAddressId == ord.WebAddressId;
    PulseRecords r;

    // Every value below is its own record, so its position tells the reader what it is; the empty
    // and fixed records hold their places.
    r.add("layout heading", QStringLiteral("PULSE ORDER"));
    r.add("order id", orderId);
    r.add("account", accountOf(order, surferAccount));
    r.add("order date", orderDate(h));
    r.add("buyer's reference", commasToBlanks(h.PORef.left(50)));
    r.add("ordering customer's name", commasToBlanks(ord.Name.left(50)));
    r.add("empty record", QString());

    // Either the company record or the fourth address line is written, never both, so this block
    // is four records either way.
    bool companyWritten = true;
    if (!trimBlanks(del.CompanyName).isEmpty())
        r.add("delivery company name", commasToBlanks(del.CompanyName).left(50));
    else if (sameAddress && !ord.CompanyName.isEmpty())
        r.add("ordering company name", commasToBlanks(ord.CompanyName).left(50));
    else
        companyWritten = false;
    for (int k = 1; k <= 3; ++k)
        r.add("delivery address line %1", deliveryAddressLine(order, k), k);
    if (!companyWritten)
        r.add("delivery address line %1", deliveryAddressLine(order, 4), 4);
    r.add("delivery postcode", del.Postcode);

    QString contact;
    // A blank delivery name at the same address takes the ordering name; otherwise a non-empty
    // delivery name is used, and failing that the address title.
    if (trimBlanks(del.Name).isEmpty() && sameAddress)
        contact = ord.Name;
    else if (!del.Name.isEmpty())
        contact = del.Name;
    else
        contact = del.AddressTitle;
    r.add("delivery contact name", commasToBlanks(contact));
    r.add("delivery telephone",
          commasToBlanks(trimBlanks(del.Telephone).isEmpty() && sameAddress ? ord.Telephone : del.Telephone));
    r.add("empty record", QString());
    r.add("despatch notes", despatchNotes(h));
    r.add("fixed record", QStringLiteral("0"));
    r.add("fixed record", QStringLiteral("0"));
    r.add("delivery charge", formatMoney(h.DeliveryNet));
    r.add("ordering customer's e-mail", commasToBlanks(ord.Email).left(50));
    r.add("order total", formatMoney(totalLineNet));
    // Five empty records follow the total, before the line records.
    for (int i = 0; i < 5; ++i)
        r.add("empty record", QString());
    for (int i = 1; i <= lineCount; ++i)
        addLineRecord(r, order.lines[i], i, false);
    return r;
}

} // namespace

void AppendCsvText(QString& text, const QString& piece, bool newLine)
{
    text += piece;
    if (newLine)
        text += kCrLf;
}

QString buildCsvOrderText(const Context& ctx, const QString& orderId, int32_t lineCount, double totalLineNet,
                          const QString& sitePrefix, const QString& surferAccount, const OrderRecords& order,
                          QString* fileName)
{
    // The text comes back even when a value failed the check; only the writers refuse such an
    // order.
    return interfaceRecords(ctx, orderId, lineCount, totalLineNet, sitePrefix, surferAccount, order, fileName).text;
}

bool WriteCsvOrderFile(Context& ctx, const QString& orderId, int32_t lineCount, double& totalLineNet,
                       const QString& sitePrefix, const QString& surferAccount, const QString& documentPath,
                       OrderRecords& order, QString* failure)
{
    QString name;
    // totalLineNet is passed on unchanged here, unlike WritePulseOrderCsv, where it is recomputed
    // from the lines.
    const PulseRecords records = interfaceRecords(ctx, orderId, lineCount, totalLineNet, sitePrefix, surferAccount,
                                                  order, &name);
    return write(documentPath, name, records, failure);
}

QString buildPulseOrderText(const QString& orderId, int32_t lineCount, double& totalLineNet,
                            const QString& surferAccount, const OrderRecords& order)
{
    return pulseOrderRecords(orderId, lineCount, totalLineNet, surferAccount, order).text;
}

bool WritePulseOrderCsv(Context& ctx, const QString& orderId, int32_t lineCount, double& totalLineNet,
                        const QString& surferAccount, const QString& orderFolder, OrderRecords& order, QString* failure)
{
    const PulseRecords records = pulseOrderRecords(orderId, lineCount, totalLineNet, surferAccount, order);
    // The file is named by the order id alone, with no site prefix.
    return write(orderFolder, orderId + QStringLiteral(".csv"), records, failure);
}

} // namespace quorvel
