// The control point as its own program (HL_Control_Point_1 of this build) with a driver
// program loaded (the scriptable fake driver, whose device answers at once), measured
// from a logged-on loopback client:
//  - BM_CommandReplyWithDriver: "AZIMUTH?" to its answer, the control point reading the
//    position from the driver program on the way; median and 99th percentile.
//  - BM_RunnerTickWhileTracking: the runner's one-second tick while a tracking task runs,
//    seen as the interval between the position lines it sends every tick. One iteration
//    is one tick, so the run lasts as long as the minimum time asks: the CTest smoke run
//    measures a tick or two; a full run measures a minute:
//      bench_telescope_road --benchmark_filter=Tick --benchmark_min_time=60
//    Counters: the median interval and the 99th percentile and largest distance of an
//    interval from the median (the jitter), in milliseconds.
//  - BM_OneQuery and BM_TwoPipelinedQueries: "NUMTASKS?" alone, and "NUMTASKS?" with
//    "RUNNINGTASKS?" sent in one write, each to its last answer. The control point writes
//    each answer on its own; the pair must come back about as fast as one query (within
//    three times), not after the client's delayed acknowledgement of the first answer.
//    Counter: the median in microseconds.
#include "RoadProgram.h"

#include "platform/Wait.h"
#include "telescope/TaskRecord.h"
#include "telescope/clsRotatorTask.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <memory>
#include <vector>

namespace {

// The control point program with the fake driver loaded, and a logged-on client.
class Road
{
public:
    Road()
    {
        if (m_program.error()) {
            m_error = m_program.error();
            return;
        }
        const bool up = Platform::waitUntil(
                            [this] {
                                if (!m_program.running())
                                    return true;
                                m_client.abort();
                                m_client.connectToHost(QHostAddress::LocalHost,
                                                       static_cast<quint16>(m_program.port()));
                                return m_client.waitForConnected(500);
                            },
                            60000) == Platform::WaitResult::Done;
        if (!up || !m_program.running()) {
            m_error = "the control point never listened";
            return;
        }
        m_client.write("QUORL");
        if (!waitForLine("NSBW: ", 20000)) {
            m_error = "no log-on";
            return;
        }
        m_lines.clear();
    }
    ~Road() { m_client.abort(); }

    const char *error() const { return m_error; }

    void send(const QByteArray &line)
    {
        m_client.write(line + "\r\n");
        m_client.flush();
    }
    // Several lines in one write, as a client that pipelines its queries sends them.
    void sendTogether(const QList<QByteArray> &lines)
    {
        QByteArray bytes;
        for (const QByteArray &line : lines)
            bytes += line + "\r\n";
        m_client.write(bytes);
        m_client.flush();
    }
    // Waits for the next line beginning with `prefix`; the lines before it are dropped.
    bool waitForLine(const QByteArray &prefix, int timeoutMs = 10000)
    {
        return Platform::waitUntil(
                   [&] {
                       m_pending += m_client.readAll();
                       for (;;) {
                           const qsizetype end = m_pending.indexOf("\r\n");
                           if (end < 0)
                               return false;
                           const QByteArray line = m_pending.left(end);
                           m_pending.remove(0, end + 2);
                           if (line.startsWith(prefix)) {
                               m_lines.append(line);
                               return true;
                           }
                       }
                   },
                   timeoutMs, nullptr, nullptr, 0) == Platform::WaitResult::Done;
    }

private:
    RoadBench::ControlPointProgram m_program;
    QTcpSocket m_client;
    QByteArray m_pending;
    QList<QByteArray> m_lines;
    const char *m_error = nullptr;
};

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t at = std::min(v.size() - 1, static_cast<size_t>(std::ceil(p * v.size())) - 1);
    return v[at];
}

void BM_CommandReplyWithDriver(benchmark::State &state)
{
    Road road;
    if (road.error()) {
        state.SkipWithError(road.error());
        return;
    }
    std::vector<double> micros;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        road.send("AZIMUTH?");
        if (!road.waitForLine("AZIMUTH:")) {
            state.SkipWithError("no reply");
            break;
        }
        micros.push_back(static_cast<double>(clock.nsecsElapsed()) / 1000.0);
    }
    if (!micros.empty()) {
        state.counters["median_us"] = percentile(micros, 0.5);
        state.counters["p99_us"] = percentile(micros, 0.99);
    }
}

void BM_RunnerTickWhileTracking(benchmark::State &state)
{
    Road road;
    if (road.error()) {
        state.SkipWithError(road.error());
        return;
    }
    // A circumpolar position at the site (52.5 N): tracked for as long as the run lasts.
    Telescope::clsRotatorTask track;
    track.TaskType = QStringLiteral("TRACK");
    track.ObjectName = QStringLiteral("Bench");
    track.Pnum = -1;
    track.ra = 5.5;
    track.dec = 80;
    track.StartType = QStringLiteral("IMMEDIATE");
    track.setStartVal(Telescope::TaskValue(QStringLiteral("00:00:00")));
    track.StopType = QStringLiteral("DURATION");
    track.StopVal = Telescope::TaskValue(QStringLiteral("23:00:00"));
    const QByteArray task =
        Telescope::TaskRecord::format(QStringLiteral("ADDTASK:"), 1, track).toLatin1();
    road.send(task);
    road.send("RUNTASKS:");
    if (!road.waitForLine("RUNNINGTASKS:1", 20000)) {
        state.SkipWithError("the tracking task did not run");
        return;
    }
    // The first position line of a tick marks it.
    if (!road.waitForLine("AZ:")) {
        state.SkipWithError("no tick");
        return;
    }
    std::vector<double> intervals;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        if (!road.waitForLine("AZ:")) {
            state.SkipWithError("the runner stopped ticking");
            break;
        }
        intervals.push_back(static_cast<double>(clock.nsecsElapsed()) / 1.0e6);
        clock.start();
    }
    road.send("STOPTASKS:");
    if (intervals.empty())
        return;
    const double median = percentile(intervals, 0.5);
    std::vector<double> off;
    for (const double ms : intervals)
        off.push_back(std::fabs(ms - median));
    state.counters["ticks"] = static_cast<double>(intervals.size());
    state.counters["median_ms"] = median;
    state.counters["p99_jitter_ms"] = percentile(off, 0.99);
    state.counters["max_jitter_ms"] = *std::max_element(off.begin(), off.end());
}

// One control point for the two query cases, so that they meet the same program.
Road &queryRoad()
{
    static Road road;
    return road;
}

void queryCase(benchmark::State &state, const QList<QByteArray> &queries,
               const QList<QByteArray> &answers)
{
    Road &road = queryRoad();
    if (road.error()) {
        state.SkipWithError(road.error());
        return;
    }
    std::vector<double> micros;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        road.sendTogether(queries);
        for (const QByteArray &answer : answers) {
            if (!road.waitForLine(answer)) {
                state.SkipWithError("no answer");
                return;
            }
        }
        micros.push_back(static_cast<double>(clock.nsecsElapsed()) / 1000.0);
    }
    if (!micros.empty())
        state.counters["median_us"] = percentile(micros, 0.5);
}

void BM_OneQuery(benchmark::State &state)
{
    queryCase(state, {"NUMTASKS?"}, {"NUMTASKS:"});
}

void BM_TwoPipelinedQueries(benchmark::State &state)
{
    queryCase(state, {"NUMTASKS?", "RUNNINGTASKS?"}, {"NUMTASKS:", "RUNNINGTASKS:"});
}

} // namespace

BENCHMARK(BM_OneQuery)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_TwoPipelinedQueries)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_CommandReplyWithDriver)->Unit(benchmark::kMicrosecond)->Iterations(500);
BENCHMARK(BM_RunnerTickWhileTracking)->Unit(benchmark::kMillisecond)->UseRealTime();
