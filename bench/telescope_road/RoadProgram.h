#pragma once
// What the telescope-road benchmarks share: a home of their own, the application object,
// and the control point program of this build (HL_Control_Point_1) started on a free
// loopback port with the scriptable fake driver loaded, whose device answers at once.
#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

namespace RoadBench {

// A home of its own, so a benchmark never touches the user's settings or data.
struct Environment
{
    Environment()
    {
        const QByteArray root = dir.path().toUtf8();
        for (const char *name :
             {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "HORIZEL_HOME"}) {
            QDir().mkpath(QString::fromUtf8(root + '/' + name));
            qputenv(name, root + '/' + name);
        }
        QFile::setPermissions(QString::fromUtf8(root + "/XDG_RUNTIME_DIR"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner);
        if (qEnvironmentVariableIsEmpty("HORIZEL_BIN_DIR"))
            qputenv("HORIZEL_BIN_DIR", HORIZEL_BENCH_BIN_DIR);
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        Platform::setSettingsFolder(QString());
        Platform::resetProgramFolderCache();
    }
    QTemporaryDir dir;
};

inline QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "bench_telescope_road";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// A loopback port nobody listens on right now.
inline int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

// The control point program, listening on 127.0.0.1:port(), with the fake driver loaded
// from a telescope definition of its own. Ended when this object goes.
class ControlPointProgram
{
public:
    ControlPointProgram()
    {
        application();
        m_port = freePort();
        const QString app = QStringLiteral("Horizel1");
        const QString section = QStringLiteral("Control_Point");
        Platform::SaveSetting(app, section, QStringLiteral("ListenIP"),
                              QStringLiteral("127.0.0.1"));
        Platform::SaveSetting(app, section, QStringLiteral("ListenPort"), QString::number(m_port));
        Platform::SaveSetting(app, section, QStringLiteral("LoadTelescopeOnStartUp"),
                              QStringLiteral("True"));
        Platform::SyncSettings(app);

        const QString folder = Platform::programPath(QStringLiteral("Telescopes"));
        QDir().mkpath(folder);
        const QString definition = folder + QStringLiteral("/Bench.TDF");
        QFile f(definition);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_error = "cannot write the telescope definition";
            return;
        }
        f.write("AZERR = 0.5\r\nELERR = 0.5\r\nELMIN = 0\r\nELRANGE = 90\r\nAZMIN = 0\r\n"
                "AZRANGE = 360\r\nMOTORSEQUENCE = 1\r\nAZTIMEOUT = 20\r\nELTIMEOUT = 20\r\n"
                "LATITUDE = 52.5\r\nLONGITUDE = 355.25\r\nPARKAZ = 180\r\nPARKEL = 80\r\n"
                "DELAY = 0\r\nDEVICEINI = PORT=1|\r\nDRIVER = Fake_Axis_Driver\r\n");
        f.close();

        // Its window's diagnostics would only clutter the report.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(Platform::binFolder() + QStringLiteral("/HL_Control_Point_1"),
                        {definition});
        if (!m_process.waitForStarted(20000))
            m_error = "the control point did not start";
    }
    ~ControlPointProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(15000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }
    ControlPointProgram(const ControlPointProgram &) = delete;
    ControlPointProgram &operator=(const ControlPointProgram &) = delete;

    // Null while all went well.
    const char *error() const { return m_error; }
    bool running() const { return m_process.state() == QProcess::Running; }
    int port() const { return m_port; }

private:
    Environment m_environment;
    int m_port = 0;
    QProcess m_process;
    const char *m_error = nullptr;
};

} // namespace RoadBench
