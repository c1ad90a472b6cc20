// Loading the XML link's product files (the limit check, then the DOM) as
// they grow, flat and nested as deep as the limit allows, against the floor
// of one bare streaming pass over the same bytes; and refusing a file nested
// 300,000 levels deep. Prints MB/s and the ratio to the floor per size: a
// ratio that stays put as the file doubles means the load is linear.

#include "twoway/xml/XmlFileElements.h"

#include <benchmark/benchmark.h>

#include <QXmlStreamReader>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace quorvel;

const QByteArray kProduct = "<Product><ProductCode>P-1234</ProductCode><ShortDescription>A4 paper, 80gsm"
                            "</ShortDescription><Price><UnitSell>12.50</UnitSell><TaxCode>1</TaxCode></Price>"
                            "</Product>";

// `megabytes` of products, each under `wrap` levels of its own.
QByteArray productFile(int megabytes, int wrap)
{
    const QByteArray open = QByteArray("<g>").repeated(wrap);
    const QByteArray close = QByteArray("</g>").repeated(wrap);
    QByteArray bytes = "<?xml version=\"1.0\"?><Products>";
    while (bytes.size() < qsizetype(megabytes) * 1000 * 1000)
        bytes += open + kProduct + close;
    return bytes + "</Products>";
}

struct Input {
    std::string name;
    QByteArray bytes;
};

const std::vector<Input>& inputs()
{
    static const std::vector<Input> all = [] {
        std::vector<Input> list;
        for (int mb : {2, 4, 8})
            list.push_back({"flat " + std::to_string(mb) + " MB", productFile(mb, 0)});
        // Products at depth 254 (root and 250 levels above each, three below).
        for (int mb : {2, 4, 8})
            list.push_back({"deep " + std::to_string(mb) + " MB", productFile(mb, 250)});
        return list;
    }();
    return all;
}

void loadFile(benchmark::State& state, int input)
{
    const QByteArray& bytes = inputs()[size_t(input)].bytes;
    for (auto _ : state) {
        QDomDocument document;
        QDomNodeList products;
        QString reason;
        if (!loadXmlFileElements(bytes, QStringLiteral("Product"), document, products, reason))
            state.SkipWithError(qPrintable(reason));
        benchmark::DoNotOptimize(products.count());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

// What reading the bytes costs at the least: one streaming pass.
void streamingFloor(benchmark::State& state, int input)
{
    const QByteArray& bytes = inputs()[size_t(input)].bytes;
    for (auto _ : state) {
        QXmlStreamReader reader(bytes);
        while (!reader.atEnd())
            reader.readNext();
        benchmark::DoNotOptimize(reader.hasError());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void refuseDeep(benchmark::State& state)
{
    const QByteArray bytes = QByteArray("<a>").repeated(300000) + kProduct + QByteArray("</a>").repeated(300000);
    for (auto _ : state) {
        QDomDocument document;
        QDomNodeList products;
        QString reason;
        if (loadXmlFileElements(bytes, QStringLiteral("Product"), document, products, reason))
            state.SkipWithError("a file nested 300,000 levels deep loaded");
    }
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
}

class SpeedCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end() && run.run_type == Run::RT_Iteration)
                speeds[run.benchmark_name()] = it->second.value / 1e6;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> speeds;
};

} // namespace

int main(int argc, char** argv)
{
    for (int i = 0; i < int(inputs().size()); ++i) {
        const std::string& name = inputs()[size_t(i)].name;
        benchmark::RegisterBenchmark(("load/" + name).c_str(), loadFile, i)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("floor/" + name).c_str(), streamingFloor, i)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("refuse/300000 levels", refuseDeep)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    SpeedCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-14s %12s %12s %12s\n", "input", "load", "floor", "load/floor");
    for (const Input& in : inputs()) {
        const double l = reporter.speeds["load/" + in.name];
        const double f = reporter.speeds["floor/" + in.name];
        std::printf("%-14s %7.0f MB/s %7.0f MB/s %11.2fx\n", in.name.c_str(), l, f, f > 0 ? l / f : 0.0);
    }
    return 0;
}
