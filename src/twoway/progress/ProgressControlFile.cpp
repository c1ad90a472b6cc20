#include "twoway/progress/ProgressControlFile.h"

#include "orders/writers/OrderXmlText.h"

namespace quorvel {

namespace {

const QLatin1String kLineBreakToken("+CHAR(13)+CHAR(10)+");
const QLatin1String kCommaToken("+Char(44)+");

struct Record {
    QLatin1String keyword;
    ProgressControlKind kind;
    int fieldsStart; // characters before the first field
    int keyField;    // 0: the record names no account of its own
};

// In the order they are tried. The cost-centre records carry one character
// between the keyword and their fields.
const Record kRecords[] = {
    {QLatin1String("addAccountFromProgress"), ProgressControlKind::Account, 22, 1},
    {QLatin1String("addAccountVat"), ProgressControlKind::Vat, 13, 1},
    {QLatin1String("addAddress"), ProgressControlKind::Address, 10, 3},
    {QLatin1String("addNewAddressReference"), ProgressControlKind::AddressReference, 22, 0},
    {QLatin1String("addNewReferenceElementOption"), ProgressControlKind::CostCentre, 29, 3},
    {QLatin1String("addReferenceElementOption"), ProgressControlKind::CostCentre, 26, 3},
};

// Commas inside quotes become the comma token, so that the split at ","
// keeps them in their field.
QString protectQuotedCommas(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool inQuotes = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('\''))
            inQuotes = !inQuotes;
        if (c == QLatin1Char(',') && inQuotes)
            out += kCommaToken;
        else
            out += c;
    }
    return out;
}

} // namespace

QString progressFieldWithCommas(const QString& field)
{
    QString out = field;
    return out.replace(kCommaToken, QLatin1String(","));
}

QStringList progressAddressLines(const QString& addressText)
{
    return progressFieldWithCommas(addressText).split(kLineBreakToken);
}

ProgressControlLine decodeProgressControlLine(const QString& line)
{
    ProgressControlLine decoded;
    const Record* record = nullptr;
    for (const Record& r : kRecords) {
        if (line.startsWith(r.keyword)) {
            record = &r;
            break;
        }
    }
    if (!record)
        return decoded;
    decoded.kind = record->kind;

    // Quoted pieces of one text become one quoted field with the line-break
    // token inside.
    QString text = line;
    text.replace(QLatin1String("'+CHAR(13)+CHAR(10)+'"), kLineBreakToken);
    text = protectQuotedCommas(text.mid(record->fieldsStart));
    // Commas inside quotes are protected, so the split keeps every field
    // whole.
    decoded.fields = text.split(QLatin1Char(','));
    for (QString& field : decoded.fields) {
        // An address's texts: empty lines collapse (up to three in a row, as
        // the back office sends them), and a doubled quote is a quote in
        // the text; but a field that is only a pair of quotes is empty.
        if (record->kind == ProgressControlKind::Address && field != QLatin1String("''")) {
            for (int i = 0; i < 3; ++i)
                field.replace(QLatin1String("+CHAR(13)+CHAR(10)+''+CHAR(13)+CHAR(10)+"), kLineBreakToken);
            field.replace(QLatin1String("''"), QLatin1String("&#39;"));
        }
        field.remove(QLatin1Char('\''));
    }
    if (record->keyField > 0)
        decoded.key = withoutBlanks(decoded.field(record->keyField));
    return decoded;
}

} // namespace quorvel
