// The drift-scan table's transit list over the default catalogues: a beam whose
// declination band takes in the whole sky, so every source and pulsar gets its passage
// for the 24 hours after the view's time; and a band of 10 degrees as a drift scan
// usually has.
#include "catalog/PulsarRecord.h"
#include "catalog/SourceCatalog.h"
#include "catalog/TransitList.h"

#include "astro/DateTimeValue.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"

#include <benchmark/benchmark.h>

namespace {

QString dataFile(const char *relative)
{
    return Platform::defaultDataFolder() + u'/' + QString::fromLatin1(relative);
}

struct DefaultTables
{
    QVector<Catalog::SourceRecord> sources;
    QVector<Catalog::PulsarRecord> pulsars;
    bool loaded = false;
};

const DefaultTables &defaultTables()
{
    static const DefaultTables tables = [] {
        static Platform::ScriptedPrompter quiet;
        DefaultTables t;
        Catalog::SourceCatalog cat;
        if (!cat.LoadSources(dataFile("Catalog/srcii.dat")))
            return t;
        t.sources = cat.Sources;
        t.pulsars = Catalog::readPulsarFile(dataFile("Catalog/ATNFpulsar.psr")).records;
        t.loaded = !t.sources.isEmpty();
        return t;
    }();
    return tables;
}

void transitList(benchmark::State &state, double decMin, double decMax)
{
    const DefaultTables &tables = defaultTables();
    if (!tables.loaded) {
        state.SkipWithError("the default source catalogue is missing");
        return;
    }
    Catalog::TransitInput in;
    in.sources = &tables.sources;
    in.pulsars = &tables.pulsars;
    in.ShowPulsars = true;
    in.PulsarMinFlux = 0.0;
    in.BeamRA = 5.0;
    in.BeamDEC = (decMin + decMax) / 2.0;
    in.EwBw = 10.0f;
    in.NsBw = static_cast<float>(decMax - decMin);
    in.BeamDecMin = decMin;
    in.BeamDecMax = decMax;
    in.LMST = 5.0;
    in.ViewDate = DateTimeValue::fromParts(2025, 6, 1, 0);
    in.Longitude = 80.0;
    in.Latitude = 40.0;
    int entries = 0;
    for (auto _ : state) {
        Catalog::TransitList list;
        Catalog::GetTransitList(list, in, true);
        entries = list.count();
        benchmark::DoNotOptimize(list.xtXt.data());
    }
    state.counters["entries"] = entries;
}

void BM_TransitListWholeSky(benchmark::State &state)
{
    transitList(state, -90.0, 90.0);
}
BENCHMARK(BM_TransitListWholeSky)->Unit(benchmark::kMillisecond);

void BM_TransitListDriftBand(benchmark::State &state)
{
    transitList(state, 35.0, 45.0);
}
BENCHMARK(BM_TransitListDriftBand)->Unit(benchmark::kMillisecond);

} // namespace
