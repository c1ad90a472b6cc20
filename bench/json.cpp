// Parsing speed of our JSON reader against nlohmann::json and simdjson (DOM),
// on the same three inputs: a 5 MB reply of unprocessed orders, a large
// array of numbers and a deeply nested document. Prints MB/s per parser and
// our speed as a ratio of each peer's.

#include "platform/JsonParser.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

namespace {

// Formats a random amount with a whole part from 0 to maxWhole and cents always as two digits, so
// whole 7 and cents 5 give "7.05".
std::string money(std::mt19937& rng, int maxWhole)
{
    std::uniform_int_distribution<int> whole(0, maxWhole), cents(0, 99);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d.%02d", whole(rng), cents(rng));
    return buf;
}

std::string address(std::mt19937& rng, int id)
{
    const char* towns[] = {"Leeds", "York", "Bath", "Truro", "Hull"};
    return R"({"id":)" + std::to_string(id)
           + R"(,"first_name":"Ann","last_name":"O'Hara","company":"Acme \u0026 Sons Ltd",)"
             R"("address_1":"12 High Street","address_2":"Unit )"
           + std::to_string(id % 40) + R"(","address_3":null,"city":")" + towns[rng() % 5]
           + R"(","county":"West Yorkshire","postcode":"LS1 4AB","country":"GB","phone":"0113 496 0000",)"
             R"("email":"buyer)"
           + std::to_string(id) + R"(@example.co.uk","note":"Leave at reception\r\nThanks"})";
}

// A reply of the platform's unprocessed orders, shaped as the order reader reads it.
std::string ordersReply(size_t targetBytes)
{
    // The fixed seed gives every run, and all three parsers, the same bytes.
    std::mt19937 rng(42);
    std::string out = R"({"status":"success","data":[)";
    // Whole orders are appended until the size reaches targetBytes, so the reply overshoots by at
    // most one order and stays valid JSON.
    for (int order = 1; out.size() < targetBytes; ++order) {
        if (order > 1)
            out += ',';
        const int id = 100000 + order;
        // api_managed is null on every third order (order % 3 == 0) and false on the rest.
        out += R"({"id":)" + std::to_string(id) + R"(,"created_at":)" + std::to_string(1765000000 + order * 37)
               + R"(,"api_managed":)" + (order % 3 ? "false" : "null") + R"(,"shipping_address":)"
               + address(rng, id * 2) + R"(,"note":"Please deliver before 10am","po_reference":"PO-)"
               + std::to_string(id)
               + R"(","currency":"GBP","payment":{"data":[{"title":"Account","gateway":{"authorization":null},)"
                 R"("status_id":9,"status":"On account"}]},"shipping":{"data":[{"title":"Next day","subtotal":)"
               + money(rng, 20) + R"(,"tax":)" + money(rng, 4) + R"(}]},"tax":)" + money(rng, 60) + R"(,"total":)"
               + money(rng, 400) + R"(,"discount":0,"coupon_discount":0,"subtotal":)" + money(rng, 300)
               + R"(,"items":{"data":[)";
        // Each order gets 1 to 8 item lines.
        const int lines = 1 + int(rng() % 8);
        for (int line = 1; line <= lines; ++line) {
            if (line > 1)
                out += ',';
            out += R"({"id":)" + std::to_string(id * 10 + line) + R"(,"sku":"SKU-)" + std::to_string(rng() % 90000)
                   + R"(","title":"A4 copier paper, 80gsm \u2013 box of 5 reams","quantity":)"
                   + std::to_string(1 + rng() % 12) + R"(,"item_price":)" + money(rng, 50)
                   + R"(,"item_tax_rate":20,"coupon_discount":null,"subtotal":)" + money(rng, 300) + R"(,"item_tax":)"
                   + money(rng, 10) + R"(,"tax":)" + money(rng, 60)
                   + R"(,"notes":"","cost_center_code":null,"catalog_id":null,"supplier_id":3,"taxable":true,)"
                     R"("pack_size":"5","options":[{"type_id":1,"value":"White"},{"type_id":2,"value":"Ream"}]})";
        }
        // Closes the items array and its object, then adds the billing address and customer and
        // closes the order.
        out += R"(]},"billing_address":)" + address(rng, id * 2 + 1) + R"(,"customer":{"id":)" + std::to_string(order)
               + R"(,"account_number":"ACC)" + std::to_string(order % 700) + R"(","company":"Acme","user_id":)"
               + std::to_string(order * 3)
               + R"(,"name":"Ann O'Hara","phone":"0113 496 0000","email":"ann@example.co.uk","cell":null}})";
    }
    // Closes the data array and the outer object opened before the loop.
    return out + "]}";
}

std::string numberArray(size_t count)
{
    std::mt19937 rng(7);
    std::string out = "[";
    for (size_t i = 0; i < count; ++i) {
        if (i)
            out += ',';
        // Cycles four number shapes by index: i % 4 == 0 gives an integer, 1 a two-decimal amount,
        // 2 a negative one, and 3 an exponent form such as "412e-3".
        switch (i % 4) {
        case 0:
            out += std::to_string(rng() % 1000000);
            break;
        case 1:
            out += money(rng, 99999);
            break;
        case 2:
            out += "-" + money(rng, 500);
            break;
        default:
            out += std::to_string(rng() % 1000) + "e-3";
            break;
        }
    }
    return out + "]";
}

// Many copies of one chain 900 levels deep (within every parser's depth limit).
std::string deeplyNested(int copies, int pairs)
{
    // Each pair opens an object and an array, so one chain nests 2 × pairs levels; 450 pairs give
    // 900.
    std::string one;
    for (int i = 0; i < pairs; ++i)
        one += R"({"level":)" + std::to_string(i) + R"(,"next":[)";
    one += R"("bottom")";
    // Closes in reverse order, an array then its object for each pair, matching the openings
    // above.
    for (int i = 0; i < pairs; ++i)
        one += "]}";
    std::string out = "[";
    // The copies are joined by commas inside one outer array.
    for (int c = 0; c < copies; ++c)
        out += (c ? "," : "") + one;
    return out + "]";
}

// Keeps both the plain text, used by our parser and nlohmann, and a padded copy for simdjson,
// whose parse takes a padded_string.
struct Input {
    const char* name;
    std::string text;
    simdjson::padded_string padded;
};

std::vector<Input>& inputs()
{
    // Built once on the first call, when main registers the benchmarks, so generating the inputs
    // never falls inside a timed loop.
    static std::vector<Input> all = [] {
        std::vector<Input> v;
        auto add = [&v](const char* name, std::string text) {
            // The padded copy must be made before text is moved into the Input, or it would be
            // built from a moved-from string.
            simdjson::padded_string padded(text);
            v.push_back(Input{name, std::move(text), std::move(padded)});
        };
        // 5u << 20 is 5,242,880 bytes.
        add("orders_5MB", ordersReply(5u << 20));
        add("numbers", numberArray(1000000));
        add("nested", deeplyNested(300, 450));
        return v;
    }();
    return all;
}

void ours(benchmark::State& state, int which)
{
    // which is the index passed at registration in main, in the same order as inputs().
    const Input& in = inputs()[size_t(which)];
    quorvel::JsonParser parser;
    for (auto _ : state) {
        quorvel::JsonValue v = parser.parse(std::string_view(in.text));
        benchmark::DoNotOptimize(v);
        // Errors are checked on every iteration, and SkipWithError marks the benchmark as failed.
        if (!parser.parserErrors().isEmpty())
            state.SkipWithError("our parser reported errors");
    }
    // Iterations times the input size lets the library report bytes_per_second, which
    // SpeedCollector reads.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.text.size()));
}

void nlohmannJson(benchmark::State& state, int which)
{
    const Input& in = inputs()[size_t(which)];
    for (auto _ : state) {
        nlohmann::json v = nlohmann::json::parse(in.text);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.text.size()));
}

void simdjsonDom(benchmark::State& state, int which)
{
    const Input& in = inputs()[size_t(which)];
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element doc;
        // get(doc) returns the error code and fills doc only on success.
        if (parser.parse(in.padded).get(doc) != simdjson::SUCCESS)
            state.SkipWithError("simdjson failed");
        benchmark::DoNotOptimize(doc);
    }
    // Counts the unpadded text size, so all three parsers are credited with the same bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.text.size()));
}

// Collects MB/s per benchmark name while the console shows the usual table.
class SpeedCollector : public benchmark::ConsoleReporter {
public:
    // Only RT_Iteration runs are kept, so aggregate rows cannot overwrite a speed. Dividing by 1e6
    // gives decimal MB/s. The runs are then forwarded so the console table still prints.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end() && run.run_type == Run::RT_Iteration)
                speeds[run.benchmark_name()] = it->second.value / 1e6;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Keyed by the registered name, such as "ours/numbers".
    std::map<std::string, double> speeds;
};

} // namespace

int main(int argc, char** argv)
{
    const char* parsers[] = {"ours", "nlohmann", "simdjson"};
    // Each input is registered three times as "parser/input"; the lookup in the summary depends on
    // exactly this naming.
    for (int i = 0; i < int(inputs().size()); ++i) {
        const std::string input = inputs()[size_t(i)].name;
        benchmark::RegisterBenchmark(("ours/" + input).c_str(), ours, i)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("nlohmann/" + input).c_str(), nlohmannJson, i)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("simdjson/" + input).c_str(), simdjsonDom, i)->Unit(benchmark::kMillisecond);
    }
    // Initialize comes after registration so command-line filters apply to these benchmarks.
    benchmark::Initialize(&argc, argv);
    SpeedCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-12s %10s %10s %10s %12s %12s\n", "input (MB)", "ours", "nlohmann", "simdjson", "ours/nlohm",
                "ours/simd");
    for (const Input& in : inputs()) {
        // Returns 0 when no speed was recorded for that name, for example when a filter left the
        // benchmark out.
        auto speed = [&](const char* parser) {
            auto it = reporter.speeds.find(std::string(parser) + "/" + in.name);
            return it == reporter.speeds.end() ? 0.0 : it->second;
        };
        const double o = speed(parsers[0]), n = speed(parsers[1]), s = speed(parsers[2]);
        char label[64];
        // The label shows the size in decimal MB, so 5,242,880 bytes print as "orders_5MB (5.2)".
        std::snprintf(label, sizeof label, "%s (%.1f)", in.name, double(in.text.size()) / 1e6);
        // Each ratio is our speed over the peer's, so above 1 means ours is faster; a peer with no
        // speed prints 0.00x instead of dividing by zero.
        std::printf("%-18s %8.0f MB/s %8.0f MB/s %8.0f MB/s %8.2fx %8.2fx\n", label, o, n, s, n > 0 ? o / n : 0.0,
                    s > 0 ? o / s : 0.0);
    }
    return 0;
}
