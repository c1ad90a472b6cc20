#include "adapters/FtpListing.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(FtpListing, OneNamePerLineWithoutDotEntriesAndNothingElseChanged)
{
    struct Case {
        QByteArray listing;
        QStringList names;
    };
    const Case cases[] = {
        {"", {}},
        {"a.xml\r\nb.xml\r\n", {"a.xml", "b.xml"}},
        {"a.xml\nb.xml", {"a.xml", "b.xml"}}, // LF alone, no final line end
        {".\r\n..\r\n\r\nc.xml\r\n", {"c.xml"}},
        {"..c.xml\n../d.xml\n", {"..c.xml", "../d.xml"}}, // refusing is the caller's part
        {" e.xml \r\r\n", {" e.xml \r"}},                 // only one CR belongs to the line end
        {"f\xc3\xa9.xml\n", {QStringLiteral("f\u00e9.xml")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(namesInFtpListing(c.listing), c.names) << c.listing.toStdString();
}

} // namespace
} // namespace quorvel
