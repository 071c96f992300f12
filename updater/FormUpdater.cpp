/*
 * Runs the updater window from the command line to the started installer. The constructor builds
 * the widgets and then reads the address and length, which doDownload hands to
 * UpdateDownload::fetchAndVerify along with a pointer to m_abort. While that call is running,
 * timerTick keeps the display moving and closeEvent can end the fetch through the flag. Its
 * outcome decides between a message, after which Update can be pressed again, and starting the
 * installer, which closes the window. Closing emits ended, which runUpdater turns into the end of
 * the event loop.
 */
#include "updater/FormUpdater.h"

#include "updater/UpdateDownload.h"
#include "updater/UpdateSignature.h"

#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "text/Misc.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

FormUpdater::FormUpdater(const QString &commandLine, UpdaterHooks hooks, QWidget *parent)
    : QWidget(parent), m_hooks(std::move(hooks))
{
    setWindowTitle(QString::fromLatin1(kUpdaterTitle));

    LBLFile = new QLabel(QStringLiteral("Download File"), this);
    LBLFile->setAlignment(Qt::AlignCenter);
    LBLFile->setWordWrap(true);
    // A label paints no background of its own by default, so the grey set below would not show
    // without this.
    LBLFile->setAutoFillBackground(true);
    QPalette grey = LBLFile->palette();
    grey.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    LBLFile->setPalette(grey);
    LBLFile->setMinimumWidth(420);
    LBLFile->setMargin(6);
    LBLFile->setTextInteractionFlags(Qt::TextSelectableByMouse);

    LBLProg = new QLabel(this);
    LBLProg->setAlignment(Qt::AlignCenter);

    Bar1 = new QProgressBar(this);
    Bar1->setTextVisible(false);
    Bar1->hide();

    cmdUpdate = new QPushButton(QStringLiteral("&Update"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdUpdate->setDefault(true);

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    Timer1->stop();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdUpdate, 1);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LBLFile);
    layout->addWidget(LBLProg);
    layout->addWidget(Bar1);
    layout->addLayout(buttons);

    connect(cmdUpdate, &QPushButton::clicked, this, [this] { doDownload(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { close(); });
    connect(Timer1, &QTimer::timeout, this, [this] { timerTick(); });

    // Comes after the widgets are built, because it writes into LBLFile and LBLProg.
    ProcessCmd(commandLine);
    cmdUpdate->setFocus();
}

void FormUpdater::ProcessCmd(const QString &commandLine)
{
    const UpdaterCommandLine::Command command = UpdaterCommandLine::ProcessCmd(commandLine);
    DownloadURL = command.DownloadURL;
    ExpectedLength = command.ExpectedLength;
    // With no address the label keeps the text it was built with.
    if (!DownloadURL.isEmpty())
        LBLFile->setText(DownloadURL);
    if (command.lengthGiven)
        LBLProg->setText(UpdaterCommandLine::LengthText(ExpectedLength));
}

// The time is worked out from the clock and not by counting ticks, so late or missed ticks do not
// make it drift.
void FormUpdater::timerTick()
{
    LBLProg->setText(
        UpdateDownload::ElapsedText(DownloadStart.secsTo(Platform::clock().nowLocal())));
    // The bar shows activity, not progress: it cycles through 1..12 of its 13 steps.
    int value = Bar1->value() + 1;
    // From 12 the next value would be 13, a full bar, so it goes back to 1. After the first tick
    // the bar is neither empty nor full.
    if (value > 12)
        value = 1;
    Bar1->setValue(value);
}

void FormUpdater::showError(const QString &description)
{
    // Stopped before the message, so that the elapsed time does not run on behind it. The label
    // keeps the description after the message has been answered.
    Timer1->stop();
    LBLFile->setText(description);
    Platform::prompter().message(QString::fromLatin1(kErrorDownloading) + QStringLiteral("\r\n") +
                                     description,
                                 Platform::MsgButtons::Ok, Platform::MsgIcon::Critical);
}

void FormUpdater::doDownload()
{
    // The window goes on handling events during a fetch, so a second call can arrive before the
    // first has returned. It is turned away here.
    if (m_downloading)
        return;
    m_downloading = true;
    // closeEvent sets the flag even when nothing is being fetched, so a value left from an earlier
    // close would end this download at once.
    m_abort = false;
    cmdUpdate->setEnabled(false);
    // Turns null if the window is destroyed during the calls below. It is a local variable, so it
    // can still be read when the members cannot.
    const QPointer<FormUpdater> alive(this);

    Bar1->setRange(0, 13);
    Bar1->setValue(0);
    Bar1->show();
    LBLFile->setText(QStringLiteral("Downloading ") + DownloadURL);
    DownloadStart = Platform::clock().nowLocal();
    Timer1->start();

    UpdateDownload::Request request;
    request.address = DownloadURL;
    request.expectedLength = ExpectedLength;
    request.folder = m_hooks.folder.isEmpty() ? UpdateDownload::updatesFolder() : m_hooks.folder;
    request.keyFile =
        m_hooks.keyFile.isEmpty() ? UpdateSignature::trustedKeyFile() : m_hooks.keyFile;
    // The flag is passed by address, so a close during the fetch is seen by the fetch that is
    // already running.
    request.abortFlag = &m_abort;
    request.guard = this;
    const UpdateDownload::Outcome outcome =
        UpdateDownload::fetchAndVerify(request, [this](qint64 count) {
            LBLFile->setText(QString::fromLatin1(kFinishedDownloading) +
                             UpdaterCommandLine::SignedText(count - 1));
        });
    // Must come before any use of a member: if the window is gone, even m_downloading no longer
    // exists.
    if (!alive)
        return;
    m_downloading = false;

    using Status = UpdateDownload::Outcome::Status;
    // m_abort is tested as well as the status, so a close that came too late to stop the fetch
    // still keeps an accepted file from being started.
    if (m_abort || outcome.status == Status::Aborted) {
        // The user cancelled or closed the window: nothing more to say or start.
        Timer1->stop();
        return;
    }
    switch (outcome.status) {
    case Status::DownloadError:
        showError(outcome.text);
        break;
    case Status::VerificationFailed: {
        Timer1->stop();
        const QString text =
            QString::fromLatin1(kVerificationFailed) + QStringLiteral("\r\n") + outcome.text;
        LBLFile->setText(text);
        Platform::prompter().message(text, Platform::MsgButtons::Ok, Platform::MsgIcon::Critical);
        break;
    }
    case Status::Accepted: {
        QString error;
        const bool started = m_hooks.startFile
                                 ? m_hooks.startFile(outcome.path, &error)
                                 : UpdateDownload::startInstaller(outcome.path, &error);
        // A failed start leaves the window open and falls through to the end, where Update is
        // enabled for another try.
        if (!started) {
            showError(error);
            break;
        }
        Timer1->stop();
        // Goes through closeEvent, which emits ended. The return then skips enabling the button on
        // a window that is finished.
        close();
        return;
    }
    case Status::Aborted:
        break;
    }
    // Asked again because prompts and the start hook have run since the first test.
    if (alive)
        cmdUpdate->setEnabled(true);
}

// Reached by Cancel, by the window's close button and after a successful start. m_ended makes
// ended go out once, however often the window is closed.
void FormUpdater::closeEvent(QCloseEvent *event)
{
    // A download under way ends at once; its handler returns quietly afterwards.
    m_abort = true;
    event->accept();
    if (!m_ended) {
        m_ended = true;
        emit ended();
    }
}

int runUpdater(const QStringList &arguments)
{
    Platform::setDefaultPromptTitle(QString::fromLatin1(kUpdaterTitle));
    // Joining puts an address that was split at its blanks together again. Arguments that are
    // nothing but blanks count as no address.
    const QString commandLine = Misc::TrimBlanks(arguments.join(QLatin1Char(' ')));
    if (commandLine.isEmpty()) {
        Platform::prompter().message(QString::fromLatin1(kNoUpdateFile));
        return 0;
    }
    // Lives on the stack until exec returns, so it must not be set to delete itself on close.
    FormUpdater form(commandLine);
    // Queued, so quit is called later from the event loop and not from inside closeEvent, while
    // the window's own code is still on the call stack.
    QObject::connect(&form, &FormUpdater::ended, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    form.show();
    return QApplication::exec();
}
