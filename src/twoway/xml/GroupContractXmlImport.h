#pragma once
// A group-contract file (see GroupContractXmlFile.h) imported into the web
// database of the site being processed (`ImportGroupContractXml`): the
// named group contract is kept running for a year (GetGroupContractId) and
// its prices are replaced by the file's. Nothing in the program calls it
// yet: no link hands such files on.

#include <QString>

namespace quorvel {

struct Context;
class TirovanConnection;

// Imports the file at `path` over `connection`, which the caller has opened
// on the site's database. Every detail with a product code and a SellNet
// that is a number becomes a price of the contract (InsertGroupSpecialPrice;
// a code the site's catalogues do not list is passed over), after all the
// contract's earlier prices were deleted.
//
// True when the file is done with: every price was written or refused for
// its data (the product and the reason go to the error text and the log).
// False keeps the file, with the reason in the error text and a dated log
// line:
//  - it cannot be read, is not well-formed XML or the loader refuses it
//    ("You have error opening the xml group contract file - ", the path and
//    the reason);
//  - it names no contract ("No Group Contrcat ID - " and the path, as the
//    back office's users know the message); nothing is written;
//  - a statement failed for another reason than the data ("Error encountered
//    in xml group contract import", the path and the reason): the prices
//    after it are not written; the next import writes them all again.
bool ImportGroupContractXml(Context& ctx, TirovanConnection& connection, const QString& path);

} // namespace quorvel
