#pragma once
// What a statement on the Pulse database may hold so that a Microsoft Access
// driver takes it, checked word by word (the SQLite file that stands in for
// Access in the tests takes far more): the plain words of SELECT, UPDATE,
// INSERT and DELETE, the tables and columns Pulse defines, "?" for every
// value, whole-number literals, and the operators Access knows. No string
// literal (values are bound), no function (LENGTH, CONVERT, IFNULL and the
// like are not Access's), no quoting with backticks or brackets, no ";",
// "--", "!=" or "||", no SELECT without FROM. And a parameter bound with a
// type the Access driver refuses (a 64-bit integer) or text whose length
// counts a terminator.

#include "adapters/OdbcDialect.h"

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <sql.h>
#include <sqlext.h>

#include <vector>

namespace quorvel::testing {

// The problem of `sql` for Access, or "" when there is none.
inline QString accessSqlProblem(const QString& sql)
{
    static const QSet<QString> keywords{QStringLiteral("SELECT"), QStringLiteral("DISTINCT"), QStringLiteral("FROM"),
                                        QStringLiteral("WHERE"),  QStringLiteral("AND"),      QStringLiteral("OR"),
                                        QStringLiteral("NOT"),    QStringLiteral("UPDATE"),   QStringLiteral("SET"),
                                        QStringLiteral("INSERT"), QStringLiteral("INTO"),     QStringLiteral("VALUES"),
                                        QStringLiteral("DELETE"), QStringLiteral("IS"),       QStringLiteral("NULL"),
                                        QStringLiteral("ORDER"),  QStringLiteral("BY"),       QStringLiteral("ASC"),
                                        QStringLiteral("DESC"),   QStringLiteral("AS"),       QStringLiteral("IN"),
                                        QStringLiteral("BETWEEN")};
    // The tables and columns of the Pulse database as Pulse defines them.
    static const QSet<QString> names{QStringLiteral("Items"),
                                     QStringLiteral("ItemID"),
                                     QStringLiteral("ItemCode"),
                                     QStringLiteral("ItemShortDesc"),
                                     QStringLiteral("ItemRRP"),
                                     QStringLiteral("ItemCost"),
                                     QStringLiteral("ItemManCode"),
                                     QStringLiteral("ItemXref10"),
                                     QStringLiteral("ItemPack"),
                                     QStringLiteral("ItemVat"),
                                     QStringLiteral("PriceListID"),
                                     QStringLiteral("WebItem"),
                                     QStringLiteral("WebUpdate"),
                                     QStringLiteral("Customers"),
                                     QStringLiteral("CustID"),
                                     QStringLiteral("CustCode"),
                                     QStringLiteral("CustName"),
                                     QStringLiteral("CustEmail"),
                                     QStringLiteral("CustContact1"),
                                     QStringLiteral("CustContact2"),
                                     QStringLiteral("CustPhone1"),
                                     QStringLiteral("CustPhone2"),
                                     QStringLiteral("CustMainPhone"),
                                     QStringLiteral("CustFax"),
                                     QStringLiteral("CustStreet1"),
                                     QStringLiteral("CustStreet2"),
                                     QStringLiteral("CustTown"),
                                     QStringLiteral("CustCounty"),
                                     QStringLiteral("CustPostCode"),
                                     QStringLiteral("WebAcc"),
                                     QStringLiteral("CustAlias"),
                                     QStringLiteral("CustBranchSW"),
                                     QStringLiteral("CustHOAcc"),
                                     QStringLiteral("Delivery_Addresses"),
                                     QStringLiteral("DelCustID"),
                                     QStringLiteral("DelAddID"),
                                     QStringLiteral("DelName"),
                                     QStringLiteral("DelStreet1"),
                                     QStringLiteral("DelStreet2"),
                                     QStringLiteral("DelTown"),
                                     QStringLiteral("DelCounty"),
                                     QStringLiteral("DelPostCode"),
                                     QStringLiteral("Contacts"),
                                     QStringLiteral("ConCustID"),
                                     QStringLiteral("ConName"),
                                     QStringLiteral("ConEmail"),
                                     QStringLiteral("ConPhone"),
                                     QStringLiteral("WebContact"),
                                     QStringLiteral("Contract_Prices"),
                                     QStringLiteral("ContractCustID"),
                                     QStringLiteral("ContractTypeID"),
                                     QStringLiteral("ContractFormatID"),
                                     QStringLiteral("ContractFormatDescID"),
                                     QStringLiteral("ContractPrice1"),
                                     QStringLiteral("ContractCost1"),
                                     QStringLiteral("ContractStart"),
                                     QStringLiteral("ContractEnd"),
                                     QStringLiteral("Item_Group_1"),
                                     QStringLiteral("Item_Group_2"),
                                     QStringLiteral("ID"),
                                     QStringLiteral("ItemGroupCode"),
                                     QStringLiteral("Price_Bands"),
                                     QStringLiteral("PriceBand"),
                                     QStringLiteral("Colour_Codes"),
                                     QStringLiteral("ColourCode")};
    static const QRegularExpression token(
        QStringLiteral(R"(\s*(?:([A-Za-z_][A-Za-z0-9_]*)|(-?[0-9]+)|(<>|<=|>=|[=<>(),.*?])|(\S)))"));
    qsizetype at = 0;
    bool select = false;
    bool from = false;
    while (at < sql.size()) {
        const QRegularExpressionMatch m = token.match(sql, at, QRegularExpression::NormalMatch,
                                                      QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch() || m.capturedLength() == 0)
            break;
        at = m.capturedEnd();
        if (!m.captured(4).isEmpty())
            return QStringLiteral("\"%1\" is not Access's SQL").arg(m.captured(4));
        const QString word = m.captured(1);
        if (word.isEmpty())
            continue;
        const QString upper = word.toUpper();
        select = select || upper == QLatin1String("SELECT");
        from = from || upper == QLatin1String("FROM");
        if (keywords.contains(upper))
            continue;
        if (!names.contains(word))
            return QStringLiteral("\"%1\" is no word of Access's SQL and no table or column of Pulse's").arg(word);
        // A name followed by "(" would be a function call.
        const qsizetype next = sql.indexOf(QRegularExpression(QStringLiteral("\\S")), at);
        if (next >= 0 && sql[next] == QLatin1Char('('))
            return QStringLiteral("\"%1(\" calls a function").arg(word);
    }
    if (select && !from)
        return QStringLiteral("a SELECT without FROM");
    return QString();
}

// The problem of one parameter as bound, or "" when Access takes it.
inline QString accessBindingProblem(const BoundParameter& p)
{
    if (p.cType == SQL_C_SBIGINT || p.cType == SQL_C_UBIGINT || p.sqlType == SQL_BIGINT)
        return QStringLiteral("a 64-bit integer");
    const std::vector<std::pair<int, int>> taken{{SQL_C_SLONG, SQL_INTEGER},
                                                 {SQL_C_DOUBLE, SQL_DOUBLE},
                                                 {SQL_C_WCHAR, SQL_WVARCHAR},
                                                 {SQL_C_WCHAR, SQL_WLONGVARCHAR},
                                                 {SQL_C_TYPE_DATE, SQL_TYPE_DATE},
                                                 {SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP},
                                                 {SQL_C_BIT, SQL_BIT}};
    for (const auto& [c, s] : taken) {
        if (p.cType == c && p.sqlType == s)
            return QString();
    }
    return QStringLiteral("C type %1 as SQL type %2").arg(p.cType).arg(p.sqlType);
}

// One statement as the Pulse connection ran it.
struct PulseStatement {
    QString sql;
    std::vector<BoundParameter> parameters;
};

// Every problem of `statements` for Access, one line each.
inline QStringList accessProblems(const std::vector<PulseStatement>& statements)
{
    QStringList problems;
    for (const PulseStatement& st : statements) {
        if (const QString p = accessSqlProblem(st.sql); !p.isEmpty())
            problems << st.sql + QStringLiteral(": ") + p;
        for (size_t i = 0; i < st.parameters.size(); ++i) {
            if (const QString p = accessBindingProblem(st.parameters[i]); !p.isEmpty())
                problems << st.sql + QStringLiteral(": parameter %1 bound as ").arg(i + 1) + p;
        }
    }
    return problems;
}

} // namespace quorvel::testing
