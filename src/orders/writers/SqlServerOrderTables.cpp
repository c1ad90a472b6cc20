/*
 * Turns one web order into parameterised INSERT statements: a header row, then one row per order
 * line. It writes them in a single SQL Server transaction. The statements are built before the
 * connection is opened. Each database call goes through a timed wrapper. A server that refuses,
 * times out or drops the connection is marked down in ctx.state.deadServers, so later orders in
 * the pass fail quickly.
 */
#include "orders/writers/SqlServerOrderTables.h"

#include "core/AppState.h"
#include "core/Context.h"
#include "core/Numbers.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "orders/SqlServerConnection.h"
#include "orders/WebText.h"
#include "orders/writers/OrderUpload.h"
#include "webdb/TirovanConnection.h"

#include <cmath>

namespace quorvel {

namespace {

// There are 35 columns here. The header statement supplies 34 of them as parameters and writes the
// last one, Processed, as a literal.
const QString kHeaderColumns = QStringLiteral(
    "WebSite, OrderNumber, DespatchNotes, DeliveryChargeNet, TotalTax, PORef, DeliveryMethod, PayMethod, Total, "
    "CreditCardAuthCode, OrderDate, DiscountValueNet, CustomerID, CompanyName, FirstName, LastName, Telephone, "
    "Email, BackOfficeAccount, Mobile, InvoiceAddress1, InvoiceAddress2, InvoiceCity, InvoiceCounty, "
    "InvoicePostcode, InvoiceCountryCode, InvoiceAddressDescription, DeliveryAddress1, DeliveryAddress2, "
    "DeliveryCity, DeliveryCounty, DeliveryPostcode, DeliveryCountryCode, DeliveryAddressDescription, Processed");
const QString kLineColumns = QStringLiteral(
    "WebSite, OrderNumber, LineNumber, ProductCode, ProductDescription, CostCentreCode, OrderQuantity, UnitNet, "
    "VATPercentage, PackSize");

// Gives `count` question marks separated by commas. For example, 3 gives "?,?,?" and 0 gives an
// empty string.
QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// Every text parameter passes through EscapeSqlValue before binding, so the rows match the back
// office's own escaping.
QVariant text(const QString& value)
{
    return EscapeSqlValue(value);
}

QVariant money(double value)
{
    return roundMoney(value);
}

// A web customer id that is a number goes in as that number, anything else
// as 0.
QVariant customerId(const QString& webCustomerId)
{
    // A numeric id within integer range is bound as a whole number, for example "42" becomes 42. A
    // fractional one stays a double, so "42.5" becomes 42.5, and text such as "abc" becomes 0. The
    // 9e15 bound keeps within the range where a double holds every whole number exactly.
    const std::optional<double> n = parseNumber(webCustomerId);
    if (!n)
        return 0;
    if (*n == std::trunc(*n) && std::fabs(*n) < 9.0e15)
        return static_cast<qlonglong>(*n);
    return *n;
}

void addAddress(QVariantList& params, const CustomerRecord& c)
{
    // Seven values in the order of the address columns. The seventh, AddressTitle, fills the
    // AddressDescription column.
    params << text(c.Address1) << text(c.Address2) << text(c.City) << text(c.County) << text(c.Postcode)
           << text(c.CountryCode) << text(c.AddressTitle);
}

} // namespace

QList<SqlStatement> sqlServerOrderStatements(const QString& orderId, int32_t lineCount, const QString& sitePrefix,
                                             const OrderRecords& order)
{
    const OrderHeader& h = order.header;
    const CustomerRecord& ord = order.ordCustomer;
    const QVariant site = text(sitePrefix);
    const QVariant number = orderIdParameter(orderId);

    SqlStatement header;
    // Processed is the constant 0 that hands the order to the back office.
    header.sql = QStringLiteral("INSERT INTO quorvel_order_header (") + kHeaderColumns + QStringLiteral(") VALUES (")
                 + placeholders(34) + QStringLiteral(",0)");
    // Twenty values go in here and seven from each address follow, for 34 in all. That must equal
    // placeholders(34) and the column list order.
    header.params << site << number << text(h.DespatchNotes) << money(h.DeliveryNet) << money(h.TotalTax)
                  << text(h.PORef) << text(h.DeliveryMethod) << text(h.PayMethod) << money(h.Total)
                  << text(h.CreditCardAuthCode) << h.OrderDate.date().toString(QStringLiteral("dd MMM yyyy"))
                  << money(h.DiscountValue) << customerId(ord.WebCustomerId) << text(ord.CompanyName)
                  << text(ord.FirstName) << text(ord.LastName) << text(ord.Telephone) << text(ord.Email)
                  << text(ord.AccountCode) << text(ord.Mobile);
    addAddress(header.params, order.InvoiceCustomer);
    addAddress(header.params, order.delCustomer);

    QList<SqlStatement> statements{header};
    // The line SQL is built once and shared by every line. Only the parameters differ from one
    // line to the next.
    const QString lineSql = QStringLiteral("INSERT INTO quorvel_order_lines (") + kLineColumns
                            + QStringLiteral(") VALUES (") + placeholders(10) + QLatin1Char(')');
    for (int i = 1; i <= lineCount; ++i) {
        const OrderLine& line = order.lines[i];
        // Product code and description are decoded from their web form before escaping. The cost
        // centre is escaped as it is. The line number is the loop index, starting at 1.
        statements << SqlStatement{lineSql,
                                   {site, number, i, text(DecodeWebText(line.ProductCode)),
                                    text(DecodeWebText(line.ProductDescription)), text(line.CostCentreCode),
                                    line.QtyOrdered, line.UnitNet, line.VATRate, line.PackSize}};
    }
    return statements;
}

bool InsertSqlServerOrder(Context& ctx, const QString& orderId, int32_t lineCount, const QString& sitePrefix,
                          const OrderRecords& order, QString* failure, bool silent, const SqlServerAccess& access)
{
    const QString server = sqlServerName(ctx.settings);
    const QString& login = ctx.settings.txtMSSQLUid;
    // A server that is already refused stops the order before anything is built or opened.
    if (!serverTakesOrders(ctx, server, login, failure))
        return false;
    const QList<SqlStatement> statements = sqlServerOrderStatements(orderId, lineCount, sitePrefix, order);
    SqlServerConnection connection;
    QString cause;
    std::optional<ServerFault> fault;
    if (!OpenSqlServerConnection(ctx, connection, &cause, silent, access, &fault)) {
        // Refused, silent or the login refused: the server is out of reach
        // for the rest of the pass. A setting or driver that failed before
        // the server was asked fails each order by itself.
        if (fault)
            ctx.state.deadServers.markDown(server, cause.section(kCrLf, 0, 0), *fault, login);
        if (failure)
            *failure = cause;
        return false;
    }
    Database& db = *connection.db;
    // Every database call, from begin to commit, is bounded by timedSqlServerCall on this
    // connection.
    const auto timed = [&connection](const std::function<Status()>& call) {
        return timedSqlServerCall(connection, call);
    };
    Status s = timed([&] { return db.beginTransaction(); });
    // Execution stops at the first statement that fails. The remaining ones are skipped, and `s`
    // carries that failure on to rollback.
    for (int i = 0; s && i < statements.size(); ++i)
        s = timed([&] { return db.execute(statements[i].sql, statements[i].params); });
    // The flag marks a failure during commit as distinct from one earlier. Only a commit lost with
    // the connection can leave rows written, so only that case gets the warning about a possible
    // duplicate header.
    bool committing = false;
    if (s) {
        committing = true;
        s = timed([&] { return db.commit(); });
    }
    if (!s) {
        const bool wentAway = sqlServerWentAway(s);
        // A connection that is gone takes its transaction with it; asking it
        // to roll back would only wait out another time-out.
        if (wentAway)
            ctx.state.deadServers.markDown(server, s.errorText());
        else
            db.rollback();
        if (failure) {
            if (committing && wentAway)
                *failure = QStringLiteral("The SQL Server went away while the order's rows were committed, so they "
                                          "may be there: the next attempt writes them again, and "
                                          "quorvel_order_header may then hold order %1 of site \"%2\" twice. ")
                               .arg(orderId, sitePrefix)
                           + s.errorText();
            else
                *failure = QStringLiteral("No row of the order was kept: ") + s.errorText();
        }
    }
    // The connection is closed whether the transaction succeeded or failed, once it has been
    // opened.
    CloseSqlServerConnection(connection);
    return s.ok();
}

} // namespace quorvel
