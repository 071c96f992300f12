// The application and an isolated home for the main-window benchmarks, made once for
// the whole run: the settings store, the data folders and the program folder all live
// in a temporary folder, and the web is reported offline so that no start-up step
// reaches for the network.
#pragma once

#include "platform/Internet.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace BenchWindow {

struct Environment
{
    Environment()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        const QByteArray root = home.path().toUtf8();
        for (const char *sub : {"/config", "/data", "/horizel", "/run"})
            QDir().mkpath(QString::fromUtf8(root + sub));
        // The runtime folder is the user's own, as a session's is.
        QFile::setPermissions(QString::fromUtf8(root + "/run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_CONFIG_HOME", root + "/config");
        qputenv("XDG_DATA_HOME", root + "/data");
        qputenv("XDG_RUNTIME_DIR", root + "/run");
        qputenv("HORIZEL_HOME", root + "/horizel");
        // Kept to the end of the process: destroying it at exit would race the
        // settings store's own clean-up.
        app = new QApplication(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Horizel1"));
        QApplication::setQuitOnLastWindowClosed(false);
        Platform::setOnlineOverride(false);
    }
    QTemporaryDir home;
    int argc = 1;
    char name[16] = "bench_window";
    char *argv[2] = {name, nullptr};
    QApplication *app = nullptr;
};

inline Environment &environment()
{
    static Environment env;
    return env;
}

} // namespace BenchWindow
