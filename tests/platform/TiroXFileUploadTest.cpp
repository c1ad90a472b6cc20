/*
 * Tests how a local file is sent to the platform: below 10485760 bytes it goes as one multipart
 * POST with fixed headers and a fixed boundary; from that size on, the platform is first asked for
 * an upload address and the raw bytes are PUT there. The size the caller passes, not the file's
 * length on disk, picks the route. A missing file, a reply that is not the exact success, an
 * unusable address or a refused put each make the call return false and leave a log line.
 */
#include "platform/TiroXFileUpload.h"

#include "support/RestStandIn.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <QFile>

namespace quorvel {
namespace {

using testing::RestStandIn;
using testing::TestProgram;

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The length 7 is given because the bytes hold a NUL, which would end a C string; NUL, high bytes
// and CRLF show nothing is converted as text.
const QByteArray kContent("A\x00\x81\xff\r\nB", 7);

TEST(PostTiroXFile, SmallFileGoesAsOneMultipartPostByteForByte)
{
    RestStandIn api;
    TestProgram p;
    writeFile(p.folder() + "/prices.xml", kContent);
    EXPECT_TRUE(
        PostTiroXFile(p.ctx, api.baseUrl(), "/pricing/bulk", "KEY", p.folder(), "prices.xml", 10485759.0, true));

    // The part is its headers, a blank line, the file bytes, CRLF and the closing boundary with no
    // CRLF after it.
    const QByteArray expected = QByteArray("--3fbd04f5-b1ed-4060-99b9-fca7ff59c113\r\n"
                                           "Content-Disposition: form-data; name=\"file\"; filename=\"prices.xml\"\r\n"
                                           "Content-Type: application/octet-stream\r\n\r\n")
                                + kContent + "\r\n--3fbd04f5-b1ed-4060-99b9-fca7ff59c113--";
    auto requests = api.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, QStringLiteral("/pricing/bulk"));
    EXPECT_EQ(requests[0].body, expected);
    std::vector<QByteArray> names;
    for (const HttpHeader& h : requests[0].headers)
        names.push_back(h.name);
    const std::vector<QByteArray> order = {"Accept", "Authorization", "Content-Type", "Content-Length"};
    // std::search checks that the four names come next to each other in this order, whatever comes
    // before or after them.
    auto at = std::search(names.begin(), names.end(), order.begin(), order.end());
    EXPECT_NE(at, names.end()) << "headers out of order";
    EXPECT_EQ(*requests[0].header("Authorization"), "Bearer KEY");
    EXPECT_EQ(*requests[0].header("Content-Type"),
              "multipart/form-data; boundary=3fbd04f5-b1ed-4060-99b9-fca7ff59c113");
    EXPECT_EQ(*requests[0].header("Content-Length"), QByteArray::number(expected.size()));
    // Content-Length must appear once and equal the size of the whole multipart body.
    EXPECT_EQ(std::count(names.begin(), names.end(), QByteArray("Content-Length")), 1);
}

TEST(PostTiroXFile, SmallRouteNeedsTheExactSuccessReply)
{
    RestStandIn api;
    TestProgram p;
    writeFile(p.folder() + "/log.txt", "x");
    api.script("POST", "/heartbeat/logs",
               {{200, "{\"status\":\"success\",\"id\":1}", {}}, {200, "{\"status\":\"success\"}", {}}});
    // The first reply adds an id after the success status and is refused: this route wants the
    // reply to be exactly the success text, unlike the prefix check of isSuccessReply.
    EXPECT_FALSE(PostTiroXFile(p.ctx, api.baseUrl(), "/heartbeat/logs", "K", p.folder(), "log.txt", 1, true));
    EXPECT_TRUE(PostTiroXFile(p.ctx, api.baseUrl(), "/heartbeat/logs", "K", p.folder(), "log.txt", 1, true));
}

TEST(PostTiroXFile, FromTenMebibytesTheRawBytesArePutToTheUploadAddress)
{
    RestStandIn api;
    TestProgram p;
    QByteArray big(10485760, 'p');
    big.replace(0, kContent.size(), kContent);
    writeFile(p.folder() + "/big file.xml", big);
    // The path argument "/ignored" goes unused on this route; the address is asked for at
    // /pricing/bulk with the file name percent-encoded, the blank as %20.
    EXPECT_TRUE(
        PostTiroXFile(p.ctx, api.baseUrl(), "/ignored", "KEY", p.folder(), "big file.xml", double(big.size()), true));

    auto requests = api.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, QStringLiteral("/pricing/bulk?filename=big%20file.xml"));
    EXPECT_EQ(*requests[0].header("Authorization"), "Bearer KEY");
    EXPECT_EQ(requests[1].method, "PUT");
    EXPECT_EQ(requests[1].path, QStringLiteral("/_upload/big%20file.xml"));
    // The key is not sent to the upload address.
    EXPECT_EQ(requests[1].header("Authorization"), nullptr);
    // The put keeps the multipart Content-Type, though its body is the raw file, checked byte for
    // byte against `big`.
    EXPECT_EQ(*requests[1].header("Content-Type"),
              "multipart/form-data; boundary=3fbd04f5-b1ed-4060-99b9-fca7ff59c113");
    EXPECT_EQ(*requests[1].header("Content-Length"), "10485760");
    EXPECT_TRUE(requests[1].body == big);
}

TEST(PostTiroXFile, NoUploadAddressOrARefusedPutIsAFailure)
{
    RestStandIn api;
    TestProgram p;
    writeFile(p.folder() + "/f.xml", "x");
    api.script("GET", "/pricing/bulk",
               {{200, "{\"status\":\"success\",\"url\":null}", {}}, {200, "{\"status\":\"error\"}", {}}});
    // The file holds one byte, but the size passed is 10485760, so the upload-address route is
    // taken; a null url and an error status both fail before any put.
    EXPECT_FALSE(PostTiroXFile(p.ctx, api.baseUrl(), "", "K", p.folder(), "f.xml", 10485760, true));
    EXPECT_FALSE(PostTiroXFile(p.ctx, api.baseUrl(), "", "K", p.folder(), "f.xml", 10485760, true));
    EXPECT_EQ(api.requests().size(), 2u); // nothing was put anywhere
    EXPECT_EQ(QString::fromLatin1(p.logBytes()).count(QStringLiteral("(f.xml) Could not send log file\r\n")), 2);

    api.script("PUT", "/_upload/f.xml", {{403, "<Error>denied</Error>", {}}});
    // A 403 on the put fails the call, and the log names that status.
    EXPECT_FALSE(PostTiroXFile(p.ctx, api.baseUrl(), "", "K", p.folder(), "f.xml", 10485760, true));
    EXPECT_TRUE(QString::fromLatin1(p.logBytes()).contains(QStringLiteral("HTTP status 403")));
}

TEST(PostTiroXFile, AnAddressFromAReplyCutShortIsNotUsed)
{
    RestStandIn api;
    TestProgram p;
    writeFile(p.folder() + "/f.xml", "x");
    // The reply breaks off inside the address: its first part is no address to use.
    const QByteArray cut = "{\"status\":\"success\",\"url\":\"" + api.serverUrl().toLatin1() + "/_upload/f.x";
    api.script("GET", "/pricing/bulk", {{200, cut, {}}});
    EXPECT_FALSE(PostTiroXFile(p.ctx, api.baseUrl(), "", "K", p.folder(), "f.xml", 10485760, true));
    EXPECT_EQ(api.requests().size(), 1u);
    EXPECT_TRUE(QString::fromLatin1(p.logBytes()).contains(QStringLiteral("The reply is cut short")))
        << p.logBytes().constData();
}

TEST(PostTiroXFile, AnUploadAddressNeverDropsTheEndpointsEncryption)
{
    // An https endpoint allows only an https address; an http one allows https or http, with the
    // scheme compared without case; other schemes and relative addresses are refused.
    EXPECT_TRUE(uploadAddressAllowed("https://api.example.com/v1", "https://bucket.example.com/f?sig=1"));
    EXPECT_TRUE(uploadAddressAllowed("http://127.0.0.1:8080/api", "https://bucket.example.com/f"));
    EXPECT_TRUE(uploadAddressAllowed("http://127.0.0.1:8080/api", "HTTP://127.0.0.1:8080/_upload/f"));
    EXPECT_FALSE(uploadAddressAllowed("https://api.example.com/v1", "http://bucket.example.com/f"));
    EXPECT_FALSE(uploadAddressAllowed("http://127.0.0.1:8080/api", "ftp://127.0.0.1/f"));
    EXPECT_FALSE(uploadAddressAllowed("https://api.example.com/v1", "/relative/f"));

    RestStandIn api;
    TestProgram p;
    writeFile(p.folder() + "/f.xml", "x");
    api.script("GET", "/pricing/bulk", {{200, "{\"status\":\"success\",\"url\":\"ftp://127.0.0.1/f.xml\"}", {}}});
    // A refused address fails the upload after the single GET, with the reason logged under the
    // file name.
    EXPECT_FALSE(PostTiroXFile(p.ctx, api.baseUrl(), "", "K", p.folder(), "f.xml", 10485760, true));
    EXPECT_EQ(api.requests().size(), 1u); // nothing was put anywhere
    EXPECT_TRUE(QString::fromLatin1(p.logBytes())
                    .contains(QStringLiteral("(f.xml) Could not send log file\r\n"
                                             "The platform gave an upload address that is not https")));
}

TEST(PostTiroXFile, MissingLocalFileIsLoggedAndFails)
{
    RestStandIn api;
    TestProgram p;
    // A missing file is only logged, even with the last argument false, and no request is made.
    EXPECT_FALSE(PostTiroXFile(p.ctx, api.baseUrl(), "/heartbeat/logs", "K", p.folder(), "none.log", 10, false));
    EXPECT_TRUE(
        QString::fromLatin1(p.logBytes())
            .startsWith(QStringLiteral("v 4.127.0 - 12/12/2026 10:30:00 (none.log) Could not send log file\r\n")));
    EXPECT_TRUE(p.person.messages.isEmpty());
    EXPECT_TRUE(api.requests().empty());
}

} // namespace
} // namespace quorvel
