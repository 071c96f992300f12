#pragma once
// The updater's window: it shows the address it was given and waits. Update fetches the
// installer into the update folder, checks it and starts it, then the updater ends;
// Cancel ends the updater.
#include "updater/UpdaterCommandLine.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

inline constexpr char kUpdaterTitle[] = "Horizel Application Updater";
inline constexpr char kNoUpdateFile[] = "No Update File Specified.";
inline constexpr char kErrorDownloading[] = "Error downloading:";
inline constexpr char kFinishedDownloading[] = "Finished Downloading.";
inline constexpr char kVerificationFailed[] =
    "The downloaded file failed verification and was not started.";

// What the updater uses of the world; tests replace parts of it.
struct UpdaterHooks
{
    QString keyFile; // empty: the trusted key file beside the programs
    QString folder;  // empty: Updates in the program folder
    // Starts the accepted file. Empty: UpdateDownload::startInstaller.
    std::function<bool(const QString &path, QString *error)> startFile;
};

class FormUpdater : public QWidget
{
    Q_OBJECT
public:
    explicit FormUpdater(const QString &commandLine, UpdaterHooks hooks = {},
                         QWidget *parent = nullptr);

    // The download behind the Update button. Returns when it has ended, either way.
    void doDownload();
    bool downloading() const { return m_downloading; }
    // One tick of Timer1: the elapsed time since DownloadStart and the activity bar.
    void timerTick();

    QString DownloadURL;
    std::int32_t ExpectedLength = 0;
    QDateTime DownloadStart;

    QLabel *LBLFile = nullptr;
    QLabel *LBLProg = nullptr;
    QProgressBar *Bar1 = nullptr;
    QPushButton *cmdUpdate = nullptr;
    QPushButton *cmdCancel = nullptr;
    QTimer *Timer1 = nullptr;

signals:
    // The updater is done: the window was closed or the installer was started.
    void ended();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void ProcessCmd(const QString &commandLine);
    void showError(const QString &description);

    UpdaterHooks m_hooks;
    bool m_downloading = false;
    bool m_abort = false;
    bool m_ended = false;
};

// The updater program: reads the command line (the program's arguments, joined by
// blanks), says "No Update File Specified." when it is empty, else shows the window and
// runs until the updater ends. Returns the program's exit code.
int runUpdater(const QStringList &arguments);
