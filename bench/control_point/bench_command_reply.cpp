// Command to reply over loopback: a logged-on client sends one query line and waits for
// its answer from a real control point in this process. Reports the median and the 99th
// percentile of the round trips.
#include "control_point/Core.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"
#include "platform/Wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A home of its own, so the benchmark never touches the user's settings or data.
struct Environment
{
    // The folder member is created before this body runs, so its path is ready here. Each variable
    // gets a subfolder named after itself, for example HOME becomes the temporary root plus /HOME.
    Environment()
    {
        const QByteArray root = dir.path().toUtf8();
        for (const char *name :
             {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "HORIZEL_HOME"})
            qputenv(name, root + '/' + name);
        QFile::setPermissions(QString::fromUtf8(root + "/XDG_RUNTIME_DIR"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner);
        QDir().mkpath(QString::fromUtf8(root + "/XDG_RUNTIME_DIR"));
        // A program folder given from outside is kept; the built-in path only fills the gap.
        if (qEnvironmentVariableIsEmpty("HORIZEL_BIN_DIR"))
            qputenv("HORIZEL_BIN_DIR", HORIZEL_BENCH_BIN_DIR);
        Platform::setSettingsFolder(QString());
        // Comes after the variables are set, so that a folder found earlier is not used again.
        Platform::resetProgramFolderCache();
    }
    QTemporaryDir dir;
};

// Each check appends what has arrived to the buffer, so a needle split over several reads is still
// found. The buffer is not emptied here: the caller must clear it between replies, or an old
// answer would match at once. Gives false when the needle has not come within the limit.
bool waitForBytes(QTcpSocket &socket, QByteArray &buffer, const QByteArray &needle)
{
    return Platform::waitUntil(
               [&] {
                   buffer += socket.readAll();
                   return buffer.contains(needle);
               },
               5000, nullptr, nullptr, 0) == Platform::WaitResult::Done;
}

void BM_CommandReply(benchmark::State &state)
{
    static int argc = 1;
    static char name[] = "bench_control_point";
    static char *argv[] = {name, nullptr};
    // Static because Qt allows one application object per process and this function may be entered
    // more than once; argc and argv must live as long as it does.
    static QCoreApplication app(argc, argv);
    Environment environment;
    QTcpServer probe;
    // Port 0 lets the system pick a free port; its number is stored as the listen port before the
    // control point starts.
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    Platform::SaveSetting("Horizel1", "Control_Point", "ListenPort", QString::number(port));
    ControlPoint::Core core;
    if (!core.startUp(QString())) {
        state.SkipWithError("the control point did not start");
        return;
    }
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    QByteArray buffer;
    client.waitForConnected(5000);
    client.write("QUORL");
    if (!waitForBytes(client, buffer, "NSBW: ")) {
        state.SkipWithError("no log-on");
        return;
    }
    buffer.clear();

    std::vector<double> micros;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        client.write("NUMTASKS?\r\n");
        // Sends the query now instead of leaving it in Qt's write buffer until events are next
        // handled.
        client.flush();
        if (!waitForBytes(client, buffer, "NUMTASKS: 0\r\n")) {
            state.SkipWithError("no reply");
            // Leaves the loop without returning, so the round trips already measured are still
            // reported and the control point is shut down.
            break;
        }
        micros.push_back(static_cast<double>(clock.nsecsElapsed()) / 1000.0);
        buffer.clear();
    }
    if (!micros.empty()) {
        std::sort(micros.begin(), micros.end());
        state.counters["median_us"] = micros[micros.size() / 2];
        // With 2000 sorted samples the median is at index 1000 and the 99th percentile at index
        // 1980.
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
    core.shutDown();
}

} // namespace

BENCHMARK(BM_CommandReply)->Unit(benchmark::kMicrosecond)->Iterations(2000);
