#pragma once
// The programs of the telescope road as processes: the control point started from this
// build tree on a free loopback port with a telescope definition on its command line, and
// a look at the driver programs it started (its children), for killing one and for
// checking that none is left behind.
#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"
#include "platform/Wait.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <csignal>
#include <sys/types.h>

#include <set>

namespace Road {

// The hops of the road, named in every failure message.
inline const char *const kClientToCP = "[hop client->CP] ";
inline const char *const kCPToDriver = "[hop CP->driver] ";
inline const char *const kDriverToDevice = "[hop driver->device] ";
inline const char *const kBack = "[hop back device->driver->CP->client] ";

inline bool waitFor(const std::function<bool()> &done, int ms = 20000)
{
    return Platform::waitUntil(done, ms) == Platform::WaitResult::Done;
}

// A port nobody listens on right now.
inline int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The fields of /proc/<pid>/stat after the program name: state, parent, ...; empty when
// there is no such process.
inline QList<QByteArray> statFields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 ? QList<QByteArray>() : text.mid(close + 2).split(' ');
}

// The process state letter ('R', 'S', 'Z' ...); 0 when there is no such process.
inline char processState(qint64 pid)
{
    const QList<QByteArray> fields = statFields(pid);
    return fields.isEmpty() || fields.first().isEmpty() ? 0 : fields.first().at(0);
}

// A process that no longer runs: gone, or dead and waiting to be reaped.
inline bool processEnded(qint64 pid)
{
    const char state = processState(pid);
    return state == 0 || state == 'Z' || state == 'X';
}

// The children of `pid` that still run (every process's parent, as /proc tells it).
inline std::set<qint64> childrenOf(qint64 pid)
{
    std::set<qint64> out;
    if (pid <= 0)
        return out;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const qint64 candidate = entry.toLongLong(&isNumber);
        if (!isNumber)
            continue;
        const QList<QByteArray> fields = statFields(candidate);
        if (fields.size() > 1 && fields.at(1).toLongLong() == pid && !processEnded(candidate))
            out.insert(candidate);
    }
    return out;
}

class ControlPointProcess
{
public:
    ControlPointProcess()
        : port(freePort()), m_program(Platform::binFolder() + QStringLiteral("/HL_Control_Point_1"))
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyRead,
                         [this] { m_output += m_process.readAll(); });
    }
    ~ControlPointProcess()
    {
        // Whatever a failed case left running ends here: the drivers first (they are this
        // test's grandchildren), then the control point.
        if (m_process.state() != QProcess::NotRunning) {
            for (const qint64 child : childrenOf(m_process.processId()))
                ::kill(static_cast<pid_t>(child), SIGKILL);
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Starts HL_Control_Point_1 of this build listening on 127.0.0.1:<port> with the
    // definition at `definition` loaded at start-up (none when it is empty: the control
    // point then waits for a client to name one); true once it accepts connections.
    bool start(const QString &definition, QString *why)
    {
        if (!launch(definition, why))
            return false;
        // It listens once its start-up (with the driver's load) is done.
        const bool listening = waitFor(
            [this] {
                if (m_process.state() != QProcess::Running)
                    return true;
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
                const bool up = probe.waitForConnected(200);
                probe.abort();
                if (!up)
                    Platform::waitFor(100);
                return up;
            },
            60000);
        if (!listening || m_process.state() != QProcess::Running) {
            *why = QStringLiteral("the control point never listened on port %1; its output:\n%2")
                       .arg(port)
                       .arg(output());
            return false;
        }
        return true;
    }

    // Starts it as start() does, without waiting for it to listen; true once it runs.
    bool launch(const QString &definition, QString *why)
    {
        const QString app = QStringLiteral("Horizel1");
        const QString section = QStringLiteral("Control_Point");
        Platform::SaveSetting(app, section, QStringLiteral("ListenIP"),
                              QStringLiteral("127.0.0.1"));
        Platform::SaveSetting(app, section, QStringLiteral("ListenPort"), QString::number(port));
        Platform::SaveSetting(app, section, QStringLiteral("LoadTelescopeOnStartUp"),
                              definition.isEmpty() ? QStringLiteral("False")
                                                   : QStringLiteral("True"));
        Platform::SaveSetting(app, section, QStringLiteral("KeepLog"), QStringLiteral("True"));
        Platform::SyncSettings(app);
        m_process.setProgram(m_program);
        m_process.setArguments(definition.isEmpty() ? QStringList() : QStringList{definition});
        m_process.start();
        if (!m_process.waitForStarted(20000)) {
            *why = QStringLiteral("the control point did not start: ") + m_process.errorString();
            return false;
        }
        return true;
    }

    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() == QProcess::Running; }
    // The driver programs it runs now.
    std::set<qint64> drivers() const { return childrenOf(pid()); }
    // Waits for exactly one driver program, other than `not`; its process id or 0.
    qint64 waitForDriver(qint64 notThis = 0, int ms = 30000) const
    {
        qint64 found = 0;
        waitFor(
            [&] {
                const std::set<qint64> now = drivers();
                found = now.size() == 1 && *now.begin() != notThis ? *now.begin() : 0;
                return found != 0;
            },
            ms);
        return found;
    }
    // Waits until the program has ended by itself; true with exit code 0.
    bool waitForExit(int ms, int *code = nullptr)
    {
        waitFor([this] { return m_process.state() == QProcess::NotRunning; }, ms);
        if (m_process.state() != QProcess::NotRunning)
            return false;
        if (code)
            *code = m_process.exitCode();
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    QString output() const { return QString::fromLocal8Bit(m_output); }
    // Its log of the day, for failure messages: the last `tail` bytes of each file (all of
    // it when `tail` is negative).
    static QString log(qsizetype tail = 6000)
    {
        QString text;
        const QDir folder(Platform::programPath(QStringLiteral("TelescopeLogs")));
        for (const QFileInfo &f : folder.entryInfoList({QStringLiteral("*.log")}, QDir::Files)) {
            QFile file(f.absoluteFilePath());
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = file.readAll();
                text += QString::fromLatin1(tail < 0 ? bytes : bytes.right(tail));
            }
        }
        return text;
    }

    int port = 0;

private:
    QString m_program;
    QProcess m_process;
    QByteArray m_output;
};

// A bare loopback client of the control point that keeps every line it receives.
class LineClient
{
public:
    explicit LineClient(int port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            m_pending += socket.readAll();
            for (qsizetype end; (end = m_pending.indexOf("\r\n")) >= 0;) {
                lines.append(QString::fromLatin1(m_pending.left(end)));
                m_pending.remove(0, end + 2);
            }
        });
        socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        waitFor([this] { return socket.state() == QAbstractSocket::ConnectedState; }, 10000);
    }
    void send(const QString &line)
    {
        socket.write(line.toLatin1() + "\r\n");
        socket.flush();
    }
    // Waits for a line beginning with `prefix`, at index `from` or later.
    bool waitForPrefix(const QString &prefix, int ms = 20000, qsizetype from = 0)
    {
        return waitFor(
            [&] {
                for (qsizetype i = from; i < lines.size(); ++i) {
                    if (lines.at(i).startsWith(prefix))
                        return true;
                }
                return false;
            },
            ms);
    }
    // The password, then the acceptance and the burst behind it.
    bool logOn()
    {
        socket.write("QUORL");
        socket.flush();
        return waitForPrefix(QStringLiteral("MSG:Log On Accepted.")) &&
               waitForPrefix(QStringLiteral("NSBW: "));
    }

    QTcpSocket socket;
    QStringList lines;

private:
    QByteArray m_pending;
};

} // namespace Road
