// Entry point of every test executable.
//
// Each test process gets a fresh temporary home: the program folder, the settings
// store and every XDG location point into it, so no test ever reads or writes
// the user's real settings or data. A QApplication exists for the whole run,
// on the offscreen platform unless the caller chose another.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);

    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    const QByteArray root = QDir(home.path()).absolutePath().toUtf8();
    auto setPath = [&](const char *name, const char *sub) {
        const QByteArray path = root + sub;
        QDir().mkpath(QString::fromUtf8(path));
        qputenv(name, path);
    };
    setPath("HOME", "/home");
    setPath("XDG_CONFIG_HOME", "/home/.config");
    setPath("XDG_DATA_HOME", "/home/.local/share");
    setPath("XDG_CACHE_HOME", "/home/.cache");
    setPath("XDG_RUNTIME_DIR", "/run");
    setPath("HORIZEL_HOME", "/horizel");
    QFile::setPermissions(QString::fromUtf8(root + "/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The default data and the programs of this build tree, unless the caller chose others.
    if (qEnvironmentVariableIsEmpty("HORIZEL_DATA_DIR"))
        qputenv("HORIZEL_DATA_DIR", HORIZEL_TEST_DATA_DIR);
    if (qEnvironmentVariableIsEmpty("HORIZEL_BIN_DIR"))
        qputenv("HORIZEL_BIN_DIR", HORIZEL_TEST_BIN_DIR);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Horizel1"));
    return RUN_ALL_TESTS();
}
