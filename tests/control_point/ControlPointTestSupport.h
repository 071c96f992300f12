#pragma once
// What the control point's tests share: a scripted loopback client, a control point on a
// free loopback port, telescope definitions and scripted drivers.
#include "control_point/ControlPointSettings.h"
#include "control_point/Core.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"
#include "platform/Wait.h"
#include "platform/driverlink/DriverLink.h"

#include "QtPrinting.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace CpTest {

inline const QString kApp = QStringLiteral("Horizel1");
inline const QString kSection = QStringLiteral("Control_Point");

// A port nobody listens on right now.
inline int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

inline void setting(const QString &key, const QString &value)
{
    Platform::SaveSetting(kApp, kSection, key, value);
    Platform::SyncSettings(kApp);
}

// A client of the control point that keeps every line it receives.
class Client
{
public:
    explicit Client(int port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { read(); });
        socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        Platform::waitUntil([this] { return socket.state() == QAbstractSocket::ConnectedState; },
                            5000);
    }
    bool connected() const { return socket.state() == QAbstractSocket::ConnectedState; }
    void sendRaw(const QByteArray &bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
    void send(const QString &line) { sendRaw(line.toLatin1() + "\r\n"); }
    // Waits until a line equal to `line` has arrived (at or after `from`); its index or -1.
    int waitFor(const QString &line, int timeoutMs = 5000, int from = 0)
    {
        int found = -1;
        Platform::waitUntil(
            [&] {
                found = static_cast<int>(lines.indexOf(line, from));
                return found >= 0;
            },
            timeoutMs);
        return found;
    }
    // Waits until a line starting with `prefix` has arrived; its index or -1.
    int waitForPrefix(const QString &prefix, int timeoutMs = 5000, int from = 0)
    {
        int found = -1;
        Platform::waitUntil(
            [&] {
                for (int i = from; i < lines.size(); ++i) {
                    if (lines.at(i).startsWith(prefix)) {
                        found = i;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }
    bool waitForDisconnect(int timeoutMs = 5000)
    {
        return Platform::waitUntil(
                   [this] { return socket.state() == QAbstractSocket::UnconnectedState; },
                   timeoutMs) == Platform::WaitResult::Done;
    }
    // Lets whatever is under way arrive, for `ms`.
    void settle(int ms = 300) { Platform::waitFor(ms); }
    // Logs on and waits for the acceptance and the burst behind it.
    bool logOn(const QString &password = QStringLiteral("QUORL"))
    {
        sendRaw(password.toLatin1());
        return waitFor(QStringLiteral("MSG:Log On Accepted.")) >= 0 &&
               waitForPrefix(QStringLiteral("NSBW: ")) >= 0;
    }
    QStringList since(int from) const { return lines.mid(from); }

    QTcpSocket socket;
    QStringList lines;
    QByteArray raw;

private:
    void read()
    {
        const QByteArray data = socket.readAll();
        raw += data;
        m_pending += data;
        for (;;) {
            const qsizetype end = m_pending.indexOf("\r\n");
            if (end < 0)
                break;
            lines.append(QString::fromLatin1(m_pending.left(end)));
            m_pending.remove(0, end + 2);
        }
    }
    QByteArray m_pending;
};

// A control point started on a free loopback port with the default password.
struct ControlPointUnderTest
{
    explicit ControlPointUnderTest(const std::function<void()> &beforeStart = {})
    {
        port = freePort();
        setting(QStringLiteral("ListenPort"), QString::number(port));
        if (beforeStart)
            beforeStart();
        QString error;
        started = core.startUp(QString(), &error);
        EXPECT_TRUE(started) << error.toStdString();
    }
    ~ControlPointUnderTest() { core.shutDown(); }
    std::unique_ptr<Client> connectClient() { return std::make_unique<Client>(port); }
    std::unique_ptr<Client> loggedOnClient()
    {
        auto c = connectClient();
        EXPECT_TRUE(c->logOn());
        return c;
    }

    int port = 0;
    bool started = false;
    ControlPoint::Core core;
};

// Writes a telescope definition into the program folder's Telescopes folder.
inline QString writeDefinition(const QString &name, const QString &body)
{
    const QString folder = Platform::programPath(QStringLiteral("Telescopes"));
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".TDF");
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(body.toLatin1());
    return path;
}

inline QString fakeDefinition(const QString &driver = QStringLiteral("Fake_Axis_Driver"),
                              const QString &extra = {})
{
    return QStringLiteral("ALLOWAZFLIP = False\r\nAZERR = 0.5\r\nELERR = 0.25\r\nELMIN = 5\r\n"
                          "EWBW = 3\r\nNSBW = 4\r\nELRANGE = 85\r\nAZMIN = 0\r\nAZRANGE = 360\r\n"
                          "MOTORSEQUENCE =  1\r\nAZTIMEOUT = 20\r\nELTIMEOUT = 20\r\n"
                          "LATITUDE =  52.5\r\nLONGITUDE =  355.25\r\nPARKAZ = 180\r\n"
                          "PARKEL = 80\r\nDEVICEINI = PORT=1|\r\nDELAY = 0\r\nDRIVER = ") +
           driver + QStringLiteral("\r\n") + extra;
}

// A folder of programs like the build's: the helper library and the drivers, with extra
// drivers that are the fake driver run with a script, or any script of a test's own.
// HORIZEL_BIN_DIR points at it for the object's life.
class ScriptedBin
{
public:
    ScriptedBin()
    {
        m_oldBin = qEnvironmentVariable("HORIZEL_BIN_DIR");
        const QString bin = m_dir.path();
        QDir().mkpath(bin + QStringLiteral("/TelescopeDrivers"));
        QFile::link(m_oldBin + QStringLiteral("/libHLHelper.so"),
                    bin + QStringLiteral("/libHLHelper.so"));
        QFile::link(m_oldBin + QStringLiteral("/TelescopeDrivers/Fake_Axis_Driver"),
                    bin + QStringLiteral("/TelescopeDrivers/Fake_Axis_Driver"));
        qputenv("HORIZEL_BIN_DIR", bin.toUtf8());
    }
    ~ScriptedBin() { qputenv("HORIZEL_BIN_DIR", m_oldBin.toUtf8()); }

    // TelescopeDrivers/<name>: the fake driver with `script` (one argument each).
    void fakeDriver(const QString &name, const QStringList &script)
    {
        QString body = QStringLiteral("#!/bin/sh\nexec '") + m_oldBin +
                       QStringLiteral("/TelescopeDrivers/Fake_Axis_Driver'");
        for (const QString &item : script)
            body += QStringLiteral(" '") + item + QLatin1Char('\'');
        body += QStringLiteral(" \"$@\"\n");
        program(name, body);
    }
    // TelescopeDrivers/<name>: a shell script.
    void program(const QString &name, const QString &body)
    {
        const QString path = m_dir.path() + QStringLiteral("/TelescopeDrivers/") + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(body.toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

private:
    QTemporaryDir m_dir;
    QString m_oldBin;
};

// Pins the process clock for the object's life.
class PinnedClock
{
public:
    explicit PinnedClock(const QDateTime &utc) : clock(utc) { Platform::setClock(&clock); }
    ~PinnedClock() { Platform::setClock(nullptr); }
    Platform::FakeClock clock;
};

// A control point with the definition "Dish" of `driver` loaded; with `withClient` a
// logged-on client loads it (the client's site stays), else the operator's load does (the
// definition's site 52.5 N, 355.25 W).
struct LoadedTelescope
{
    explicit LoadedTelescope(const QString &extra = {},
                             const QString &driver = QStringLiteral("Fake_Axis_Driver"),
                             bool withClient = true)
    {
        const QString path = writeDefinition(QStringLiteral("Dish"), fakeDefinition(driver, extra));
        if (withClient) {
            client = cp.loggedOnClient();
            const int from = client->lines.size();
            client->send(QStringLiteral("TELESCOPENAME:Dish"));
            EXPECT_GE(client->waitFor(QStringLiteral("TELESCOPENAME:Dish"), 15000, from), 0);
            EXPECT_GE(client->waitForPrefix(QStringLiteral("NSBW: "), 5000, from), 0);
        } else {
            EXPECT_TRUE(cp.core.LoadTelescopeDefinition(path));
        }
    }
    // The fake driver's device operations so far.
    QString fakeLog() const
    {
        return cp.core.rot() ? cp.core.rot()->get(QStringLiteral("FakeLog")).value.toString()
                             : QString();
    }
    // The operations after the first `count` characters of the log (its "|" dropped).
    QString fakeLogSince(qsizetype count) const
    {
        QString rest = fakeLog().mid(count);
        if (rest.startsWith(QLatin1Char('|')))
            rest.remove(0, 1);
        return rest;
    }

    ControlPointUnderTest cp;
    std::unique_ptr<Client> client;
};

} // namespace CpTest
