#include "control_point/Core.h"

#include "control_point/CommandTable.h"
#include "control_point/CpText.h"

#include "admin_control/TrendmillAdmin1.h"
#include "astro/DateTimeValue.h"
#include "astrotext/NumberPicture.h"
#include "platform/Clock.h"
#include "platform/ObjectFactory.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "text/NumberText.h"
#include "web/ControlPointMarker.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QTimer>

namespace ControlPoint {

namespace {

const QString kCaption = QString::fromLatin1(ControlPointMarker::kTitle);

QString timeOfDayText(double date)
{
    const DateTimeValue::Parts p = DateTimeValue::toParts(date);
    return QStringLiteral("%1:%2:%3")
        .arg(p.hour, 2, 10, QLatin1Char('0'))
        .arg(p.minute, 2, 10, QLatin1Char('0'))
        .arg(p.second, 2, 10, QLatin1Char('0'));
}

} // namespace

// ----- The ASCOM chooser ------------------------------------------------------------

AlpacaDeviceChooser::AlpacaDeviceChooser(DeviceList devices) : m_devices(std::move(devices))
{
}

QString AlpacaDeviceChooser::Choose()
{
    const QStringList devices = m_devices ? m_devices() : QStringList();
    if (devices.isEmpty()) {
        Platform::prompter().message(QStringLiteral("No ASCOM Alpaca telescope is configured."),
                                     Platform::MsgButtons::Ok, Platform::MsgIcon::Warning,
                                     QStringLiteral("Telescope Chooser"));
        return {};
    }
    QString prompt = QStringLiteral("Choose the telescope (its number):");
    for (qsizetype i = 0; i < devices.size(); ++i)
        prompt += QStringLiteral("\r\n%1  %2").arg(i + 1).arg(devices.at(i));
    const QString answer =
        Platform::prompter()
            .input(prompt, QStringLiteral("Telescope Chooser"), QStringLiteral("1"))
            .trimmed();
    bool isNumber = false;
    const int n = answer.toInt(&isNumber);
    if (isNumber && n >= 1 && n <= devices.size())
        return devices.at(n - 1);
    return devices.contains(answer) ? answer : QString();
}

// ----- Construction -----------------------------------------------------------------

Core::Core(QObject *parent)
    : QObject(parent), m_azPasser([this](const QString &t) { passAZ(t); }),
      m_elPasser([this](const QString &t) { passEL(t); })
{
    m_link = new ClientLink(this);
    // Queued: the handlers yield to the event loop (moves, bursts), and a socket does not
    // tell of new data while its own signal is still being handled; run from the event
    // loop instead, a long handler never holds back the client's next lines.
    connect(
        m_link, &ClientLink::linkStatus, this,
        [this](const QString &text) {
            m_panel.LBLLR = text;
            changed();
            if (text == QLatin1String("Connection Accepted"))
                Add2Log(text);
        },
        Qt::QueuedConnection);
    connect(m_link, &ClientLink::loggedOn, this, &Core::onLoggedOn, Qt::QueuedConnection);
    connect(m_link, &ClientLink::dataReceived, this, &Core::onClientData, Qt::QueuedConnection);
    connect(
        m_link, &ClientLink::clientGone, this,
        [this] {
            LastAZELLine.clear();
            m_receiveBuffer.clear();
            // What the client that left asked of a load under way is not served.
            m_loadRequestsWaiting.clear();
            m_nameQuestionsWaiting = 0;
        },
        Qt::QueuedConnection);
    m_admin1 = new TrendmillAdmin1(this);
    connectTrendmillEvents();
    m_timer1 = new QTimer(this);
    m_timer1->setInterval(1000);
    connect(m_timer1, &QTimer::timeout, this, &Core::Timer1_Timer);
    m_chooser = std::make_unique<AlpacaDeviceChooser>(&alpacaDevices);
    Tasks.push_back(emptyTask());
}

Core::~Core()
{
    if (!m_shutDown)
        shutDown();
}

QString Core::versionText()
{
    return QStringLiteral(HORIZEL_VERSION_TEXT);
}

void Core::changed()
{
    emit panelChanged();
}

void Core::yieldOnce()
{
    QCoreApplication::processEvents();
}

double Core::utNow() const
{
    return DateTimeValue::fromQDateTime(Platform::clock().nowUtc());
}

void Core::Add2Log(const QString &text)
{
    if (m_log.isOn())
        m_log.add(text, utNow());
}

std::optional<double> Core::typedNumber(const QString &text, const NumberField &field)
{
    QString error;
    const std::optional<double> v = ReadNumberField(text, field, &error);
    if (!v) {
        // The operator sees the reason; the same typing mistake made again is shown again.
        m_lastRefusal.clear();
        numberRefused(error, false);
    }
    return v;
}

void Core::numberRefused(const QString &message, bool fromClient)
{
    if (fromClient)
        SendToHL(QStringLiteral("MSG:") + message);
    else if (message == m_lastRefusal)
        return;
    m_lastRefusal = message;
    m_panel.LBLS = message;
    changed();
    Add2Log(message);
}

// ----- Helper object ----------------------------------------------------------------

QVariant Core::helperGet(const QString &member)
{
    if (!m_astroHelper)
        return {};
    try {
        return m_astroHelper->get(member);
    } catch (const Platform::LateBoundError &e) {
        qWarning("Control point: helper %s: %s", qPrintable(member), qPrintable(e.description()));
        return {};
    }
}

void Core::helperLet(const QString &member, const QVariant &value)
{
    if (!m_astroHelper)
        return;
    try {
        m_astroHelper->let(member, value);
    } catch (const Platform::LateBoundError &e) {
        qWarning("Control point: helper %s: %s", qPrintable(member), qPrintable(e.description()));
    }
}

QVariant Core::helperCall(const QString &member, const QVariantList &args)
{
    if (!m_astroHelper)
        return {};
    try {
        return m_astroHelper->call(member, args);
    } catch (const Platform::LateBoundError &e) {
        qWarning("Control point: helper %s: %s", qPrintable(member), qPrintable(e.description()));
        return {};
    }
}

// ----- Start-up and shut-down ---------------------------------------------------------

bool Core::startUp(const QString &commandLine, QString *error)
{
    QDir::setCurrent(Platform::programFolder());
    Tasks.clear();
    Tasks.push_back(emptyTask());
    m_panel.mnuManualMoveEnabled = false;
    m_panel.cmdRunTasksVisible = false;
    m_panel.cmdStopTasksVisible = false;

    QString why;
    m_astroHelper =
        Platform::createObjectAs<Platform::LateBound>(QStringLiteral("HL_Helper.HLHelper"), &why);
    if (!m_astroHelper) {
        if (error)
            *error = QStringLiteral("The control point cannot run without its astronomy helper "
                                    "object.\r\n") +
                     why;
        return false;
    }
    UTBias = helperCall(QStringLiteral("GetTZBias")).toDouble();
    CurrentTaskNum = -1;
    m_commandLine = commandLine;
    m_caption = kCaption + QStringLiteral("  ") + versionText();

    // The main program looks for a running control point through this marker.
    m_marker = new QLocalServer(this);
    QString markerError;
    if (!ControlPointMarker::hold(*m_marker, &markerError))
        qWarning("Control point: %s", qPrintable(markerError));

    const Settings s = readSettings();
    TelescopePath = s.TelescopePath;
    QDir().mkpath(TelescopePath);
    TelescopeName = s.DefaultTelescope;
    ListenIP = s.ListenIP;
    ListenPort = s.ListenPort;
    TM_Socket_Address = s.TM_Socket_Address;
    TM_Socket_Port = s.TM_Socket_Port;
    ControlPW = s.ControlPW;
    StartMinimized = s.StartMinimized;
    RemoteShutDownAllowed = s.RemoteShutDownAllowed;
    LoadTelescopeOnStartUp = s.LoadTelescopeOnStartUp;
    m_driverCallMs = s.DriverCallSeconds * 1000;

    ControlPointLog::folder();
    if (s.KeepLog)
        m_log.start(utNow());

    // A control point that cannot listen (another one holds the port) serves no client:
    // it takes no telescope either, or two programs would command one antenna, one of them
    // reachable by nobody. The port is tried before the load; clients come only once the
    // start-up is done, as before.
    bindAndListen();
    const bool canListen = m_listenError.isEmpty();
    m_link->close();
    if (LoadTelescopeOnStartUp && !canListen) {
        Add2Log(QStringLiteral("Telescope not loaded: the control point cannot listen for its "
                               "clients."));
    } else if (LoadTelescopeOnStartUp) {
        const bool named = commandLine.toUpper().contains(QLatin1String(".TDF"));
        TelescopeLoaded =
            LoadTelescopeDefinition(named ? commandLine : TelescopePath + TelescopeName);
    }
    if (!TelescopeLoaded)
        TelescopeName = QStringLiteral("NONE");

    helperLet(QStringLiteral("PlanetNum"), -1);
    helperCall(QStringLiteral("RADEC2ALTAZnow"));
    helperCall(QStringLiteral("ALTAZ2RADECnow"));
    helperCall(QStringLiteral("GetTimeZone"));

    m_panel.ComboTypeIndex = 0;
    m_panel.ComboStartTypeIndex = 0;
    m_panel.ComboStopTypeIndex = 0;
    DoTaskOptions();

    if (TelescopeLoaded) {
        // The reads make the requested position the antenna's. A driver whose device
        // answers later (PstRotator) gives nothing yet: the requested position then stays
        // unknown, and no move is sent with it, until the driver reports.
        ReadEL();
        ReadAZ();
        if (m_azKnown)
            m_panel.txtAZ = NumberPicture::format(ActualAZ, QStringLiteral("0.00"));
        if (m_elKnown)
            m_panel.txtEL = NumberPicture::format(ActualEL, QStringLiteral("0.00"));
    }

    if (isLocalPort(TM_Socket_Port))
        m_admin1->setLocalPort(TM_Socket_Port);
    m_admin1->setLocalIP(TM_Socket_Address);

    // The listener that failed above has said why; it is not tried a second time.
    if (canListen)
        bindAndListen();
    if (StartMinimized)
        emit minimizeRequested();
    Add2Log(QStringLiteral("Control Point Started."));
    m_timer1->start();
    changed();
    return true;
}

void Core::bindAndListen()
{
    m_link->setPassword(ControlPW);
    QString why;
    if (m_link->listen(ListenIP, ListenPort, &why)) {
        // The link's line no longer tells of a listener that failed before.
        if (!m_listenError.isEmpty() && m_panel.LBLLR == m_listenError) {
            m_panel.LBLLR.clear();
            changed();
        }
        m_listenError.clear();
        return;
    }
    // The control point goes on without listening; the network dialog can bind again. The
    // link's line keeps saying so, as no client can come to change it.
    m_listenError = why;
    qWarning("Control point: %s", qPrintable(why));
    Add2Log(why);
    m_panel.LBLS = why;
    m_panel.LBLLR = why;
    changed();
}

bool Core::rebind()
{
    bindAndListen();
    return m_listenError.isEmpty();
}

void Core::shutDown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_timer1->stop();
    if (m_link->isConnected())
        m_link->disconnectClient();
    yieldOnce();
    m_link->close();
    StopMoving();
    if (TelescopeLoaded)
        UnloadTelescope();
    else if (RunningTasks || RunningImmediate)
        cmdStopTasks_Click();
    releaseDriver();
    // The stop above switches the clock on again; nothing is to run any more.
    m_timer1->stop();
    if (m_marker)
        m_marker->close();
    Add2Log(QStringLiteral("Control Point Shut Down."));
}

void Core::mnuExit_Click()
{
    emit exitRequested();
}

// ----- Client link --------------------------------------------------------------------

void Core::onLoggedOn()
{
    m_receiveBuffer.clear();
    m_clientGaveLatitude = false;
    m_clientGaveLongitude = false;
    yieldOnce();
    m_panel.LBLLR = QStringLiteral("Password Accepted.");
    changed();
    LastAZELLine.clear();
    // What the client would have heard at its accept, it hears now that it has logged on.
    if (TelescopeName.isEmpty()) {
        SendToHL(QStringLiteral("TELESCOPENAME: NONE"));
        return;
    }
    SendToHL(QStringLiteral("TELESCOPENAME: ") + TelescopeName);
    SendStatusToHL();
}

// ----- Run state ----------------------------------------------------------------------

Core::TaskPtr Core::currentTask() const
{
    if (CurrentTaskNum < 0 || CurrentTaskNum >= static_cast<int>(Tasks.size()))
        return nullptr;
    return Tasks.at(static_cast<size_t>(CurrentTaskNum));
}

Core::TaskPtr Core::emptyTask()
{
    auto task = std::make_shared<Telescope::clsRotatorTask>();
    task->Pnum = -1;
    return task;
}

int Core::taskCount() const
{
    const int last = static_cast<int>(Tasks.size()) - 1;
    const bool immediate = !Tasks.empty() && Tasks.front() && !Tasks.front()->TaskType.isEmpty();
    return last + (immediate ? 1 : 0);
}

void Core::cmdStopTasks_Click()
{
    stopRun(true);
}

void Core::stopRun(bool stopAntenna)
{
    const int oldIndex = CurrentTaskNum;
    CurrentTaskNum = -1;
    // Waits of the run and a preparation under way end when they see these change.
    const quint64 stop = ++m_runGeneration;
    ++m_prepGeneration;
    // The driver calls below let the client's next lines in. A run one of them starts (a
    // RUNTASKS: right behind the STOPTASKS:), or a stop, is the newer command: from then
    // on this stop leaves the run state to it rather than undo it.
    const auto overtaken = [this, stop] { return m_runGeneration != stop; };
    if (stopAntenna)
        StopMoving();
    if (overtaken())
        return;
    Trendmill_Disconnect();
    if (overtaken())
        return;
    if (m_rot && CANTRACK)
        setDriverTracking(-1);
    if (overtaken())
        return;
    m_panel.LBLS = QStringLiteral("Tasks Stopped at ") + timeOfDayText(utNow());
    // A stop the driver did not confirm is no normal stop: neither the log nor the client
    // is told one (the Stop Error stays on the status line).
    const QString unconfirmed =
        stopAntenna && m_stopUnconfirmed
            ? QStringLiteral(" Stop Error: the antenna may still be moving.")
            : QString();
    m_panel.LBLS += unconfirmed.isEmpty() ? QString() : QStringLiteral(";") + unconfirmed;
    SendToHL((oldIndex > -1 ? QStringLiteral("MSG:Tasks Stopped at Control Point.")
                            : QStringLiteral("MSG:No Tasks Running at Control Point.")) +
             unconfirmed);
    m_panel.Shape1 = Lamp::Black;
    m_panel.LBLRunning = QStringLiteral("Stopped");
    Add2Log(m_panel.LBLS);
    RunningImmediate = false;
    if (Tasks.empty())
        Tasks.push_back(nullptr);
    Tasks[0] = emptyTask();
    FillTaskBoxes(0);
    RunningTasks = false;
    SendToHL(QStringLiteral("RUNNINGTASKS:0"));
    m_panel.cmdRunTasksVisible = true;
    m_panel.cmdStopTasksVisible = false;
    m_timer1->start();
    changed();
}

void Core::stopTasksFor(const QString &reason)
{
    const quint64 before = m_runGeneration;
    cmdStopTasks_Click();
    // A run or a stop that came while this one waited for the driver is newer: its own
    // texts stand.
    if (m_runGeneration != before + 1)
        return;
    m_panel.LBLS = reason;
    changed();
}

void Core::ClearTasks()
{
    if (AntennaMoving)
        StopMoving();
    Tasks.clear();
    Tasks.push_back(emptyTask());
    CurrentTaskNum = -1;
    m_panel.ComboTypeIndex = 0;
    m_panel.ComboStartTypeIndex = 0;
    m_panel.ComboStopTypeIndex = 0;
    m_panel.txtStartVal.clear();
    m_panel.txtStopVal.clear();
    m_panel.txtStartUT.clear();
    m_panel.txtStopUT.clear();
    m_panel.LBLtaskNum = QStringLiteral("0");
    changed();
}

} // namespace ControlPoint
