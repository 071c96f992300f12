// A position query as a rotator client asks it, measured against a known fast rotator
// server on the same client: Hamlib's rotctld with its dummy rotator (-m 1) as the anchor.
// Each iteration asks each a block of queries, in turn:
//  - rotctld: "p" to its answer (azimuth and elevation, one line each);
//  - the control point program of this build: "AZIMUTH?" to its answer; it reads the
//    position from its driver program (the fake driver) on the way, with its window up
//    (offscreen), as it runs for a user.
// One plain blocking TCP client for both: it writes one query line and reads until the
// answer is whole. Everything (this client, both servers, the driver) runs pinned to one
// core, the last one this process may use (start it under taskset to choose another).
// 5 repetitions; the counters are the medians of a repetition's reply times in
// microseconds (rotctld_us, control_point_us) and their ratio cp_vs_rotctld, the figure to
// watch (at most 3); the run reports the median of each over the repetitions.
// Without rotctld (Debian package libhamlib-utils) the benchmark is skipped with a message.
#include "RoadProgram.h"

#include "platform/Wait.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kRepetitions = 5;
constexpr int kBlocksPerRepetition = 10;
constexpr int kQueriesPerBlock = 100;
constexpr int kWarmUpQueries = 50;

// Pins this process, and so every program it starts afterwards, to one core.
void pinToOneCore()
{
    static const bool pinned = [] {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
            return false;
        int last = -1;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &allowed))
                last = cpu;
        }
        if (last < 0)
            return false;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(last, &one);
        return sched_setaffinity(0, sizeof one, &one) == 0;
    }();
    (void)pinned;
}

// A plain blocking TCP client on loopback: one query line out, its answer in.
class LineClient
{
public:
    ~LineClient() { close(); }

    bool connectTo(int port)
    {
        close();
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_fd < 0)
            return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<quint16>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            close();
            return false;
        }
        const int on = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // A server that stops answering ends the benchmark instead of hanging it.
        const timeval limit{10, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        m_pending.clear();
        return true;
    }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    // Sends `query` as it stands and reads until the first line starting with `prefix` and
    // the `lines` - 1 lines behind it have come; lines before it are passed over.
    bool ask(const QByteArray &query, const QByteArray &prefix, int lines)
    {
        if (::send(m_fd, query.constData(), static_cast<size_t>(query.size()), MSG_NOSIGNAL) !=
            query.size())
            return false;
        int seen = 0;
        for (;;) {
            qsizetype end;
            while ((end = m_pending.indexOf('\n')) >= 0) {
                const bool answer = seen > 0 || m_pending.startsWith(prefix);
                m_pending.remove(0, end + 1);
                if (answer && ++seen == lines)
                    return true;
            }
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            m_pending.append(buffer, n);
        }
    }

private:
    int m_fd = -1;
    QByteArray m_pending;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Connects `client` to `port` once the server listens; false when `running` says the
// server is gone first, or after a minute.
bool connectWhenUp(LineClient &client, int port, const std::function<bool()> &running)
{
    return Platform::waitUntil([&] { return !running() || client.connectTo(port); }, 60000, nullptr,
                               nullptr, 50) == Platform::WaitResult::Done &&
           running();
}

// rotctld with the dummy rotator on a free loopback port, and a client connected to it.
struct RotctldServer
{
    RotctldServer()
    {
        RoadBench::application();
        const QString program = QStandardPaths::findExecutable(QStringLiteral("rotctld"));
        if (program.isEmpty()) {
            error = "rotctld not found: install the Debian package libhamlib-utils for the "
                    "anchor";
            return;
        }
        const int port = RoadBench::freePort();
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program,
                      {QStringLiteral("-m"), QStringLiteral("1"), QStringLiteral("-T"),
                       QStringLiteral("127.0.0.1"), QStringLiteral("-t"), QString::number(port)});
        if (!process.waitForStarted(10000) ||
            !connectWhenUp(client, port, [this] { return process.state() == QProcess::Running; }))
            error = "rotctld did not start";
    }
    ~RotctldServer()
    {
        client.close();
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished(5000);
            }
        }
    }
    bool query() { return client.ask("p\n", QByteArray(), 2); }

    QProcess process;
    LineClient client;
    const char *error = nullptr;
};

// The control point program with the fake driver loaded, and a logged-on client.
struct ControlPointServer
{
    ControlPointServer()
    {
        if (program.error()) {
            error = program.error();
            return;
        }
        if (!connectWhenUp(client, program.port(), [this] { return program.running(); })) {
            error = "the control point never listened";
            return;
        }
        // The password, and the status burst that answers it.
        if (!client.ask("QUORL", "NSBW: ", 1))
            error = "no log-on";
    }
    bool query() { return client.ask("AZIMUTH?\r\n", "AZIMUTH:", 1); }

    RoadBench::ControlPointProgram program;
    LineClient client;
    const char *error = nullptr;
};

void BM_PositionQuery(benchmark::State &state)
{
    pinToOneCore();
    static RotctldServer anchor;
    if (anchor.error) {
        state.SkipWithError(anchor.error);
        return;
    }
    static ControlPointServer controlPoint;
    if (controlPoint.error) {
        state.SkipWithError(controlPoint.error);
        return;
    }
    // Both warmed up once, so that neither pays for first-time work in the figures.
    static bool warm = false;
    for (int i = 0; !warm && i < kWarmUpQueries; ++i) {
        if (!anchor.query() || !controlPoint.query()) {
            state.SkipWithError("no answer");
            return;
        }
    }
    warm = true;
    // Blocks of queries to each in turn, so that both meet the machine as it is. The first
    // query of a block is not counted: it would pay for what the other server still does
    // after its last answer.
    std::vector<double> anchorMicros;
    std::vector<double> controlPointMicros;
    QElapsedTimer clock;
    const auto block = [&](auto &server, std::vector<double> &micros) {
        for (int i = 0; i <= kQueriesPerBlock; ++i) {
            clock.start();
            if (!server.query())
                return false;
            if (i > 0)
                micros.push_back(static_cast<double>(clock.nsecsElapsed()) / 1000.0);
        }
        return true;
    };
    for (auto _ : state) {
        if (!block(anchor, anchorMicros)) {
            state.SkipWithError("rotctld did not answer");
            return;
        }
        if (!block(controlPoint, controlPointMicros)) {
            state.SkipWithError("the control point did not answer");
            return;
        }
    }
    const double anchorMedian = median(anchorMicros);
    const double controlPointMedian = median(controlPointMicros);
    state.counters["rotctld_us"] = anchorMedian;
    state.counters["control_point_us"] = controlPointMedian;
    state.counters["cp_vs_rotctld"] = controlPointMedian / anchorMedian;
}

} // namespace

BENCHMARK(BM_PositionQuery)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(kBlocksPerRepetition)
    ->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true);
