#include "support/RestStandIn.h"

#include "adapters/CurlHttpClient.h"
#include "platform/JsonParser.h"
#include "platform/JsonText.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMap>
#include <QUrl>
#include <atomic>

namespace quorvel::testing {

namespace {

// Builds a path prefix from the running test's name, the process id and a process-wide counter.
// For example, suite "Sync" and test "Runs/0" in process 4242, on the first call, give
// "/Sync.Runs_0-4242-1". Two objects in one test therefore still get different corners.
QString uniquePrefix()
{
    // Atomic so that objects built on different threads never share a number.
    static std::atomic<int> counter{0};
    // Null when no test is running, for example in a global set-up; the fixed name then stands in.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString name = info ? QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.')
                              + QString::fromLatin1(info->name())
                        : QStringLiteral("outside-test");
    // A "/" in a parameterised test's name would otherwise add path levels inside the prefix.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("/%1-%2-%3").arg(name).arg(QCoreApplication::applicationPid()).arg(++counter);
}

} // namespace

// Header names are compared without regard to case, and the first match wins. The returned pointer
// points into this request's headers, so it is valid only as long as the request lives and its
// vector is unchanged.
const QByteArray* StandInRequest::header(const QByteArray& name) const
{
    for (const HttpHeader& h : headers) {
        if (h.name.compare(name, Qt::CaseInsensitive) == 0)
            return &h.value;
    }
    // Null means the request carried no header of that name.
    return nullptr;
}

RestStandIn::RestStandIn()
{
    // Construction goes on without a URL so that available() can report the missing server;
    // control() calls would then fail on their own.
    m_server = qEnvironmentVariable("QUORVEL_TEST_REST_URL");
    if (m_server.isEmpty())
        ADD_FAILURE() << "QUORVEL_TEST_REST_URL is not set: start the servers with scripts/test";
    // Taken once here, so baseUrl(), script() and every readback agree on it.
    m_prefix = uniquePrefix();
}

// Serialises the replies by hand into one JSON document and posts it to /_control/script. The
// document has the form {"method":..,"path":prefix+path,"replies":[..]}, and the replies keep the
// order of the vector.
void RestStandIn::script(const QByteArray& method, const QString& path, const std::vector<StandInReply>& replies)
{
    QString list;
    for (const StandInReply& r : replies) {
        QString headers;
        for (const auto& [name, value] : r.headers) {
            if (!headers.isEmpty())
                headers += QLatin1Char(',');
            // A header with a value becomes a "name":"value" member. One without a value becomes
            // "name":null, which the header comment says leaves that header out of the reply.
            headers += value ? JSONifyString(QString::fromLatin1(name), QString::fromLatin1(*value), false)
                             : QStringLiteral("\"%1\":null").arg(QString::fromLatin1(name));
        }
        if (!list.isEmpty())
            list += QLatin1Char(',');
        // A bool argument would make QString::arg format it as a number, so the flags are spelt as
        // JSON literals.
        const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
        const QString faults = QStringLiteral("\"delay\":%1,\"close\":%2,\"pass\":%3,\"drip\":%4,\"cut\":%5")
                                   .arg(r.delay)
                                   .arg(flag(r.close), flag(r.pass))
                                   .arg(r.drip)
                                   .arg(r.cut);
        // A pass reply sends only the fault fields; status, headers, body, repeat and chunked
        // would be ignored for it anyway.
        if (r.pass)
            list += QStringLiteral("{%1}").arg(faults);
        else
            list += QStringLiteral("{\"status\":%1,\"headers\":{%2},%3,\"repeat\":%4,\"chunked\":%5,%6}")
                        .arg(r.status)
                        .arg(headers, JSONifyString(QStringLiteral("body_base64"),
                                                    QString::fromLatin1(r.body.toBase64()), false))
                        .arg(r.repeat)
                        .arg(flag(r.chunked), faults);
    }
    control("POST", QStringLiteral("/_control/script"),
            (QStringLiteral("{") + JSONifyString(QStringLiteral("method"), QString::fromLatin1(method), false)
             + QLatin1Char(',') + JSONifyString(QStringLiteral("path"), m_prefix + path, false)
             + QStringLiteral(",\"replies\":[") + list + QStringLiteral("]}"))
                .toUtf8());
}

QByteArray RestStandIn::control(const QByteArray& method, const QString& path, const QByteArray& body) const
{
    HttpRequest request;
    request.method = method;
    request.url = m_server + path;
    // Only calls that carry a body declare it as JSON; the GET readbacks send none.
    if (!body.isEmpty())
        request.headers.push_back({"Content-Type", "application/json"});
    request.body = body;
    HttpResponse response;
    CurlHttpClient http;
    Status st = http.send(request, response);
    EXPECT_TRUE(st.ok()) << st.errorText().toStdString();
    EXPECT_EQ(response.status, 200) << response.body.toStdString();
    return response.body;
}

void RestStandIn::seedModel(const QByteArray& seed)
{
    // The seed is inserted as raw JSON without checking, so it must already be a valid JSON value.
    control("POST", QStringLiteral("/_control/model"),
            "{" + JSONifyString(QStringLiteral("prefix"), m_prefix, false).toUtf8() + ",\"seed\":" + seed + "}");
}

JsonValue RestStandIn::model() const
{
    // The prefix is percent-encoded because it holds the test name, which may contain characters
    // with a meaning in a query such as "&" or "+".
    const QByteArray state = control(
        "GET", QStringLiteral("/_control/model?prefix=") + QString::fromLatin1(QUrl::toPercentEncoding(m_prefix)), {});
    return parseJson(std::string_view(state.constData(), size_t(state.size())));
}

QStringList RestStandIn::modelItems(std::string_view addressLabel) const
{
    const JsonValue records = model();
    QMap<QString, QString> accounts;
    for (const JsonValue& c : records["customers"].items())
        accounts[c["id"].text()] = c["account_number"].text();
    const auto owner = [&](const JsonValue& item) { return accounts.value(item["customer_id"].text()); };
    QStringList out;
    for (const JsonValue& c : records["customers"].items())
        out << "customer " + c["account_number"].text();
    for (const JsonValue& a : records["addresses"].items())
        out << "address " + owner(a) + " " + a[addressLabel].text();
    for (const JsonValue& c : records["cost_centers"].items())
        out << "cost centre " + owner(c) + " " + c["code"].text();
    for (const JsonValue& u : records["users"].items())
        out << "user " + owner(u) + " " + u["email"].text();
    // Sorting makes the list independent of the order the model stores records in, so a test can
    // compare against a fixed list.
    out.sort();
    return out;
}

std::vector<StandInRequest> RestStandIn::requests() const
{
    const QByteArray body = control(
        "GET", QStringLiteral("/_control/log?prefix=") + QString::fromLatin1(QUrl::toPercentEncoding(m_prefix)), {});
    std::vector<StandInRequest> out;
    JsonValue log = parseJson(std::string_view(body.constData(), size_t(body.size())));
    for (const JsonValue& r : log["requests"].items()) {
        StandInRequest req;
        req.method = r["method"].text().toLatin1();
        // Drops as many leading characters as the prefix has, giving paths relative to baseUrl()
        // as script() takes them.
        req.path = r["path"].text().mid(m_prefix.size());
        for (const JsonValue& h : r["headers"].items())
            req.headers.push_back({h.at(1).text().toUtf8(), h.at(2).text().toUtf8()});
        // The log carries bodies as base64, so binary bodies come back byte for byte.
        req.body = QByteArray::fromBase64(r["body_base64"].text().toLatin1());
        out.push_back(std::move(req));
    }
    return out;
}

QStringList RestStandIn::calls() const
{
    QStringList out;
    for (const StandInRequest& r : requests())
        out << QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path;
    return out;
}

} // namespace quorvel::testing
