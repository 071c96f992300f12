// Entry point of every test executable.
//
// All cases of one test executable run in one process, but each case gets a fresh
// temporary home: the program folder, the settings store and every XDG location point
// into it, so no case ever reads or writes the user's real settings or data, nor what
// an earlier case left behind. A QApplication exists for the whole run, on the
// offscreen platform unless the caller chose another. Web requests reach loopback
// addresses only. The time zone, the language and Qt's appearance are pinned.
#include "ChildCase.h"

#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <time.h>

namespace {

// Points HOME, the XDG folders and HORIZEL_HOME into a new temporary folder.
class FreshHome
{
public:
    bool valid() const { return m_dir.isValid(); }

    void enter()
    {
        const QByteArray root = QDir(m_dir.path()).absolutePath().toUtf8();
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
        QFile::setPermissions(QString::fromUtf8(root + "/run"), QFileDevice::ReadOwner |
                                                                    QFileDevice::WriteOwner |
                                                                    QFileDevice::ExeOwner);
        // Forget the locations the platform layer cached from the previous home.
        Platform::setSettingsFolder(QString());
        Platform::resetProgramFolderCache();
    }

private:
    QTemporaryDir m_dir;
};

// Gives every test case its own home and puts back what a case may have changed
// process-wide (the default locale, windows left open).
class PerTestIsolation : public testing::EmptyTestEventListener
{
public:
    void OnTestStart(const testing::TestInfo &) override
    {
        m_locale = QLocale();
        m_home = std::make_unique<FreshHome>();
        if (m_home->valid())
            m_home->enter();
    }

    void OnTestEnd(const testing::TestInfo &) override
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible())
                w->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QLocale::setDefault(m_locale);
        // Settings still open on the old home go to disk before the folder is removed.
        Platform::setSettingsFolder(QString());
        m_home.reset();
    }

private:
    std::unique_ptr<FreshHome> m_home;
    QLocale m_locale;
};

// What a test sees must not hang on what the computer happens to be set to: its time
// zone (the clock's local time, the log names made from it), its language (decimal
// separators and date forms in what the windows show) and the desktop's scaling, font
// size and style for Qt programs (the windows' sizes and pixels). Every test program
// and every program it starts runs in UT, the C locale and Qt's own appearance; a case
// that wants another zone or language sets it itself, and a child case (ChildCase.h)
// keeps what its parent gave it.
void pinTheComputersSettings()
{
    if (ChildCase::inChildCase())
        return;
    qputenv("TZ", "UTC");
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("LANG", "C.UTF-8");
    qunsetenv("LANGUAGE");
    tzset();
    for (const char *appearance :
         {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
          "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_USE_PHYSICAL_DPI",
          "QT_FONT_DPI", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE"})
        qunsetenv(appearance);
}

} // namespace

int main(int argc, char **argv)
{
    // Tests never leave this computer: web requests go to loopback addresses only, in
    // this process and in every program it starts.
    qputenv("HORIZEL_LOOPBACK_ONLY", "1");
    pinTheComputersSettings();
    testing::InitGoogleTest(&argc, argv);

    // A home for what happens outside any test case (the application's start-up).
    FreshHome home;
    if (!home.valid())
        return 2;
    home.enter();
    // The default data and the programs of this build tree, unless the caller chose others.
    if (qEnvironmentVariableIsEmpty("HORIZEL_DATA_DIR"))
        qputenv("HORIZEL_DATA_DIR", HORIZEL_TEST_DATA_DIR);
    if (qEnvironmentVariableIsEmpty("HORIZEL_BIN_DIR"))
        qputenv("HORIZEL_BIN_DIR", HORIZEL_TEST_BIN_DIR);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Horizel1"));
    testing::UnitTest::GetInstance()->listeners().Append(new PerTestIsolation);
    return RUN_ALL_TESTS();
}
