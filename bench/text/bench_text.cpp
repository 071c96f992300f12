// Number text is read and written for every catalogue line, settings key and protocol
// line; these keep an eye on its throughput.
#include "text/KeyValue.h"
#include "text/LatLng.h"
#include "text/NumberText.h"

#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

// The texts differ in form: leading blanks, a sign, a bare fraction, an exponent, a colon, inner
// spaces and one with no digits, so the measured rate is a mean over the mix.
QStringList sampleNumbers()
{
    return {QStringLiteral(" 38.4331111111111"),
            QStringLiteral("-71.06"),
            QStringLiteral("5566"),
            QStringLiteral(" .5"),
            QStringLiteral("1.5E+15"),
            QStringLiteral("42:30"),
            QStringLiteral("  12 345.678 "),
            QStringLiteral("letters")};
}

void BM_LeadingNumber(benchmark::State &state)
{
    // Built before the loop, so that making the strings is not timed.
    const QStringList texts = sampleNumbers();
    for (auto _ : state) {
        for (const QString &t : texts)
            benchmark::DoNotOptimize(LeadingNumber(t));
    }
    // Counts texts, not passes: 1000 passes over the eight texts give 8000 items.
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_LeadingNumber);

void BM_PlainNumberText(benchmark::State &state)
{
    const double values[] = {38.43311111111111, -71.06, 5566, 0.5, 1.5e15, 2.0 / 3.0, -1e-7, 0};
    for (auto _ : state) {
        for (double v : values)
            benchmark::DoNotOptimize(PlainNumberText(v));
    }
    // The cast keeps the product signed, since std::size returns an unsigned type.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(values)));
}
BENCHMARK(BM_PlainNumberText);

void BM_FormatLatDMS(benchmark::State &state)
{
    // Steps through about 13,100 latitudes before starting over; the check after each step keeps x
    // from passing 89.9 when it is formatted.
    double x = -89.9;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LatLng::FormatLatDMS(x));
        x += 0.0137;
        if (x > 89.9)
            x = -89.9;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatLatDMS);

void BM_GetINIval(benchmark::State &state)
{
    // Blanks at both ends and further equals signs after the first.
    const QString line = QStringLiteral("  DEVICEINI = PORT=COM3|BAUD=9600|  ");
    QString key;
    QString value;
    for (auto _ : state) {
        FormMain::GetINIval(line, key, value);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetINIval);

} // namespace
