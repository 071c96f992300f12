// The expression evaluator: a formula is parsed once per assigned text and evaluated any
// number of times; a move solves one formula per command.
#include "drivers/serial/clsEquation.h"

#include <benchmark/benchmark.h>

namespace {

const QString kFormula = QStringLiteral("int((azimuth*10+5) mod 3600)+max(1,sin(rad(azimuth)))");

// Evaluation of a parsed formula with a changing variable.
void BM_EvaluateParsed(benchmark::State &state)
{
    SerialDriver::clsEquation eq;
    eq.setEquation(kFormula);
    double az = 0.0;
    for (auto _ : state) {
        eq.setVar(QStringLiteral("azimuth"), az);
        benchmark::DoNotOptimize(eq.Solution());
        az += 0.5;
    }
}
BENCHMARK(BM_EvaluateParsed);

// What a move does: the position written into the text, then parsed and solved.
void BM_ParseAndSolvePerMove(benchmark::State &state)
{
    SerialDriver::clsEquation eq;
    double az = 0.0;
    for (auto _ : state) {
        QString f = QStringLiteral("int((AZIMUTH*10+5) mod 3600)+max(1,sin(rad(AZIMUTH)))");
        f.replace(QLatin1String("AZIMUTH"), QString::number(az));
        eq.setEquation(f);
        eq.Solve();
        benchmark::DoNotOptimize(eq.Solution());
        az += 0.5;
    }
}
BENCHMARK(BM_ParseAndSolvePerMove);

} // namespace
