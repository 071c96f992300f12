// Loading the default catalogues as a fresh main window does: the source catalogue,
// the pulsar file, the stars and the constellation figures; and converting a pulsar
// catalogue answer of the service's size; and a large source catalogue.
#include "CatalogTestSupport.h"

#include "catalog/HorizonFile.h"
#include "catalog/PulsarCatalog.h"
#include "catalog/SourceCatalog.h"
#include "catalog/StarCatalog.h"

#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QString dataFile(const char *relative)
{
    return Platform::defaultDataFolder() + u'/' + QString::fromLatin1(relative);
}

// Messages (none are expected) are answered without a window.
Platform::ScriptedPrompter &quietPrompter()
{
    static Platform::ScriptedPrompter prompter;
    return prompter;
}

void BM_LoadSources(benchmark::State &state)
{
    quietPrompter();
    const QString path = dataFile("Catalog/srcii.dat");
    for (auto _ : state) {
        Catalog::SourceCatalog cat;
        if (!cat.LoadSources(path)) {
            state.SkipWithError("the default source catalogue is missing");
            return;
        }
        benchmark::DoNotOptimize(cat.Sources.data());
    }
}
BENCHMARK(BM_LoadSources)->Unit(benchmark::kMicrosecond);

// A catalogue of 100 000 sources, written once per run by the tests' own fixture into
// a temporary folder; every comment differs, and some use the page's high characters.
constexpr int kLargeCatalogueRecords = 100000;

QString largeSourceFile()
{
    static const std::unique_ptr<QTemporaryDir> dir = [] {
        auto d = std::make_unique<QTemporaryDir>();
        QList<Catalog::SourceRecord> records;
        records.reserve(kLargeCatalogueRecords);
        for (int i = 0; i < kLargeCatalogueRecords; ++i) {
            records.append(CatalogTest::source(
                0.5 + (i % 23000) / 1000.0, -80.0 + (i % 160000) / 1000.0, 1.0 + i % 97,
                QStringLiteral("Source %1 \u00B0 \u20AC catalogue %2").arg(i).arg(i % 7)));
        }
        if (!d->isValid() || !CatalogTest::writeBytes(d->filePath(QStringLiteral("large.dat")),
                                                      CatalogTest::sourceFile(records)))
            d.reset();
        return d;
    }();
    return dir ? dir->filePath(QStringLiteral("large.dat")) : QString();
}

// Each iteration loads into a fresh catalogue, so the records are allocated anew.
void BM_LoadLargeSourceFile(benchmark::State &state)
{
    quietPrompter();
    const QString path = largeSourceFile();
    if (path.isEmpty()) {
        state.SkipWithError("the large source catalogue could not be written");
        return;
    }
    for (auto _ : state) {
        Catalog::SourceCatalog cat;
        if (!cat.LoadSources(path) || cat.Sources.size() != kLargeCatalogueRecords) {
            state.SkipWithError("the large source catalogue did not load");
            return;
        }
        benchmark::DoNotOptimize(cat.Sources.data());
    }
    state.SetItemsProcessed(state.iterations() * kLargeCatalogueRecords);
}
BENCHMARK(BM_LoadLargeSourceFile)->Unit(benchmark::kMillisecond);

void BM_ReadPulsarFile(benchmark::State &state)
{
    const QString path = dataFile("Catalog/ATNFpulsar.psr");
    for (auto _ : state) {
        const Catalog::PulsarFileContent f = Catalog::readPulsarFile(path);
        if (f.records.isEmpty()) {
            state.SkipWithError("the default pulsar file is missing");
            return;
        }
        benchmark::DoNotOptimize(f.records.data());
    }
}
BENCHMARK(BM_ReadPulsarFile)->Unit(benchmark::kMicrosecond);

void BM_LoadStars(benchmark::State &state)
{
    const QString path = dataFile("Stars/star.dst");
    for (auto _ : state) {
        Catalog::StarCatalog cat;
        cat.LoadStars(path);
        benchmark::DoNotOptimize(cat.Stars.data());
    }
}
BENCHMARK(BM_LoadStars)->Unit(benchmark::kMicrosecond);

void BM_LoadConstellations(benchmark::State &state)
{
    quietPrompter();
    const QString extract = dataFile("Stars/BSC5_Extract.txt");
    const QString figures = dataFile("Stars/constFigures_Short.txt");
    for (auto _ : state) {
        Catalog::StarCatalog cat;
        cat.LoadConstellations(extract, figures);
        if (cat.ConstellationLines.size() < 2) {
            state.SkipWithError("the default constellation files are missing");
            return;
        }
        benchmark::DoNotOptimize(cat.ConstellationLines.data());
    }
}
BENCHMARK(BM_LoadConstellations)->Unit(benchmark::kMillisecond);

void BM_ConvertPulsarAnswer(benchmark::State &state)
{
    quietPrompter();
    // An answer of the catalogue's size, rebuilt from the default pulsar file.
    const Catalog::PulsarFileContent f =
        Catalog::readPulsarFile(dataFile("Catalog/ATNFpulsar.psr"));
    if (f.records.isEmpty()) {
        state.SkipWithError("the default pulsar file is missing");
        return;
    }
    QString text;
    int row = 0;
    for (const Catalog::PulsarRecord &p : f.records) {
        text += QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12\n")
                    .arg(++row)
                    .arg(p.JName.trimmed(), p.RaJ.trimmed(), p.DecJ.trimmed())
                    .arg(p.PosEpoch)
                    .arg(p.RaJD)
                    .arg(p.DecJD)
                    .arg(p.P0)
                    .arg(p.DM)
                    .arg(p.S400)
                    .arg(p.S1400)
                    .arg(p.Dist);
    }
    for (auto _ : state) {
        const QVector<Catalog::PulsarRecord> records = Catalog::convertPulsarText(text);
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * f.records.size());
}
BENCHMARK(BM_ConvertPulsarAnswer)->Unit(benchmark::kMillisecond);

void BM_HorizonProfile(benchmark::State &state)
{
    QString text = QStringLiteral("# File format :\r\n");
    for (int az = 0; az < 360; az += 5)
        text += QStringLiteral("%1 %2\r\n").arg(az).arg((az % 40) / 4.0);
    for (auto _ : state) {
        const Catalog::HorizonParse p = Catalog::parseHorizonText(text);
        benchmark::DoNotOptimize(p.table);
    }
}
BENCHMARK(BM_HorizonProfile)->Unit(benchmark::kMicrosecond);

} // namespace
