#pragma once
// The customer import of the Progress link (processProgressCustomers): one
// customer control file of one site, read line by line
// (twoway/ProgressCustomerGatherer.h), each customer written with its
// delivery addresses, address descriptions and cost centres. A site with an
// API key is written through the platform's REST API, any other into its
// web database (opened here for the file, closed at its end).
//
// A customer without an e-mail address is reported ("No email address for
// account: ...") and counted as bad; a customer the writers refuse or fail
// on is reported by them. Neither stops the file. The file stops, and stays
// for the next cycle, when the web database cannot be opened or a statement
// of this import fails; what was written before stays written.

#include <QString>

namespace quorvel {

struct Context;
struct SiteValues;
class TirovanConnection;

class ProgressCustomers {
public:
    // `connection` is the web-database connection the program shares.
    ProgressCustomers(Context& ctx, TirovanConnection& connection);

    // True when the whole file was read and worked.
    bool processProgressCustomers(const QString& path, const SiteValues& site, bool silent);

private:
    Context& m_ctx;
    TirovanConnection& m_connection;
};

} // namespace quorvel
