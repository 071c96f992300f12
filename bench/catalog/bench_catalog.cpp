// Loading the default catalogues as a fresh main window does: the source catalogue,
// the pulsar file, the stars and the constellation figures; and converting a pulsar
// catalogue answer of the service's size; and a large source catalogue.
#include "CatalogTestSupport.h"

#include "catalog/HorizonFile.h"
#include "catalog/PulsarCatalog.h"
#include "catalog/SourceCatalog.h"
#include "catalog/StarCatalog.h"

#include "binary/LittleEndian.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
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

// ---- A catalogue the size of a whole survey, loaded once in a fresh process -------------
//
// 1 000 000 sources (584 MB), written once per run. Each iteration starts a fresh
// process that loads it and ends: the records as the main window holds them, or, for
// the anchor, the file's bytes read into flat 584-byte structs by the same program.

constexpr qint64 kSurveyRecords = 1000000;

QString surveyFile()
{
    // Written byte by byte as the record lays them out (the codec's own tests hold the
    // layout), so that the 584 MB take little of a short run.
    static const std::unique_ptr<QTemporaryDir> dir = [] {
        auto d = std::make_unique<QTemporaryDir>();
        QFile file(d->filePath(QStringLiteral("survey.dat")));
        if (!d->isValid() || !file.open(QIODevice::WriteOnly)) {
            d.reset();
            return d;
        }
        constexpr qint64 kPerBlock = 8192;
        QByteArray block(kPerBlock * Catalog::SourceRecord::kLength, '\0');
        for (qint64 first = 0; first < kSurveyRecords; first += kPerBlock) {
            const qint64 count = std::min(kPerBlock, kSurveyRecords - first);
            for (qint64 k = 0; k < count; ++k) {
                const qint64 i = first + k;
                char *r = block.data() + k * Catalog::SourceRecord::kLength;
                std::memset(r, 0, 184);
                LittleEndian::putF64(r, 0.5 + double(i % 23000) / 1000.0);
                LittleEndian::putF64(r + 8, -80.0 + double(i % 160000) / 1000.0);
                LittleEndian::putF64(r + 16, 2000.0);
                LittleEndian::putF64(r + 24, 408.0);
                LittleEndian::putF64(r + 104, 1.0 + double(i % 97));
                // Every comment differs, with two of the page's high characters.
                char *comment = r + 184;
                std::memset(comment, ' ', 400);
                const int n =
                    std::snprintf(comment, 400, "Source %lld \xB0 \x80 catalogue %lld",
                                  static_cast<long long>(i), static_cast<long long>(i % 7));
                comment[n] = ' ';
            }
            const qint64 bytes = count * Catalog::SourceRecord::kLength;
            if (file.write(block.constData(), bytes) != bytes) {
                d.reset();
                return d;
            }
        }
        return d;
    }();
    return dir ? dir->filePath(QStringLiteral("survey.dat")) : QString();
}

QString besideThisProgram(const char *name)
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section(u'/', 0, -2) + u'/' +
           QString::fromLatin1(name);
}

// Runs the load child in `mode` on the survey and reads what it printed.
void loadInAFreshProcess(benchmark::State &state, const char *mode)
{
    const QString path = surveyFile();
    if (path.isEmpty()) {
        state.SkipWithError("the survey catalogue could not be written");
        return;
    }
    const QString child = besideThisProgram("catalog_load_child");
    double perRecord = 0.0;
    for (auto _ : state) {
        QProcess p;
        p.start(child, {QString::fromLatin1(mode), path});
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            state.SkipWithError("the load child failed");
            return;
        }
        const QList<QByteArray> out = p.readAllStandardOutput().trimmed().split(' ');
        if (out.size() != 2 || out[0].toLongLong() != kSurveyRecords) {
            state.SkipWithError("the load child did not load every record");
            return;
        }
        perRecord = out[1].toDouble();
    }
    state.counters["HeapBytesPerRecord"] = perRecord;
    state.SetItemsProcessed(state.iterations() * kSurveyRecords);
}

void BM_LoadSurveyInAFreshProcess(benchmark::State &state)
{
    loadInAFreshProcess(state, "records");
}
BENCHMARK(BM_LoadSurveyInAFreshProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor: the same file into flat structs, in the same kind of fresh process.
void BM_LoadSurveyAnchorFlatStructs(benchmark::State &state)
{
    loadInAFreshProcess(state, "flat");
}
BENCHMARK(BM_LoadSurveyAnchorFlatStructs)->Unit(benchmark::kMillisecond)->UseRealTime();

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
