// The strip-chart link of the control point: setting the chart up for a task through the
// administration control, feeding its channels, ending the link, and the communication
// log that records every step.
#include "control_point/Core.h"

#include "admin_control/TrendmillAdmin1.h"
#include "astro/DateTimeValue.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/ProgramFolder.h"
#include "platform/Wait.h"
#include "text/CheckedNumber.h"
#include "text/NumberText.h"

#include <QChar>
#include <QDir>
#include <QFile>
#include <QPointer>

namespace ControlPoint {

namespace {

const QString kCouldNotRun = QStringLiteral("Could not run Trendmill data collection.");

// A channel number of a task, 0 (off) to 8.
int channelOf(const Telescope::TaskValue &value)
{
    return ToInteger<int>(value.toNumber());
}

// The caption of a data channel, as an inner frame that travels inside a message: its
// own marker and code, the channel's index (0 for channel 1), the caption and the frame
// end (byte 255, carried as U+00FF through the Windows-1252 text).
QString captionFrame(int channel, const QString &caption)
{
    return QStringLiteral("^^5020") + QString::number(channel - 1) + caption + QChar(0xFF);
}

QString utTimeText(double utDate)
{
    const DateTimeValue::Parts p = DateTimeValue::toParts(utDate);
    return QStringLiteral("%1:%2:%3")
        .arg(p.hour, 2, 10, QLatin1Char('0'))
        .arg(p.minute, 2, 10, QLatin1Char('0'))
        .arg(p.second, 2, 10, QLatin1Char('0'));
}

} // namespace

void Core::connectTrendmillEvents()
{
    connect(m_admin1, &TrendmillAdmin1::NewError, this, &Core::admin1_NewError);
    connect(m_admin1, &TrendmillAdmin1::NewStatusMsg, this, &Core::admin1_NewStatusMsg);
}

void Core::admin1_NewError(const QString &ErrorMsg)
{
    m_TMResponse = ErrorMsg;
    Add2TMLog(ErrorMsg);
}

void Core::admin1_NewStatusMsg(const QString &StatusMsg)
{
    m_TMResponse = StatusMsg;
    Add2TMLog(StatusMsg);
}

void Core::sendTrendmillMsg(const QString &text)
{
    if (!m_admin1->SendMsgToTrendmill(text))
        Add2TMLog(QStringLiteral("Message not sent to TRM: ") + m_admin1->lastError());
}

// ----- Set-up -------------------------------------------------------------------------

bool Core::GetTMResponse()
{
    const Platform::WaitResult r = Platform::waitUntil([this] { return !m_TMResponse.isEmpty(); },
                                                       m_tmLimits.responseMs, nullptr, this);
    if (r == Platform::WaitResult::TimedOut)
        Add2TMLog(QStringLiteral("Timed out waiting for TM response."));
    return !m_TMResponse.isEmpty();
}

void Core::trendmillSetUpFailed()
{
    Add2TMLog(QStringLiteral("Failed to connect to TRM."));
    m_panel.LBLS = kCouldNotRun;
    changed();
    SendToHL(QStringLiteral("MSG: ") + kCouldNotRun);
}

bool Core::Trendmill_Connect(const QString &address, int port, const QString &password)
{
    const QPointer<Core> self(this);
    if (m_admin1->Connected()) {
        Add2TMLog(QStringLiteral("Trendmill already connected."));
        return false;
    }
    Add2TMLog(QStringLiteral("Attempting connection to TRM using:"));
    Add2TMLog(QStringLiteral("IP Address  ") + address);
    Add2TMLog(QStringLiteral("Port Number  ") + PlainNumberText(port));
    // The password itself never reaches the log.
    Add2TMLog(QStringLiteral("Password "));

    if (!m_admin1->setTrendmillAdminPort(port)) {
        Add2TMLog(QStringLiteral("The strip-chart port must be a number from 1 to 65535."));
        trendmillSetUpFailed();
        return false;
    }
    m_admin1->setTrendmillAdminIP(address);
    m_admin1->setTrendmillAdminPassword(password);

    m_TMResponse.clear();
    if (!m_admin1->Connect()) {
        // The socket itself failed (a local end that cannot be bound, a password that
        // cannot be written): nothing may stay half open behind that.
        if (!self)
            return false;
        Add2TMLog(QStringLiteral("Connection to TRM failed: ") + m_admin1->lastError());
        m_admin1->ResetConnection();
        trendmillSetUpFailed();
        return false;
    }
    if (!self || !GetTMResponse())
        return false;

    if (!m_admin1->Connected()) {
        trendmillSetUpFailed();
        return false;
    }

    const TaskPtr task = currentTask();
    if (!task) {
        // The run was stopped while the link was being made: it must not stay open.
        Add2TMLog(QStringLiteral("No task is running; the strip chart is not set up."));
        m_admin1->Disconnect();
        return false;
    }

    if (m_admin1->LoggingData()) {
        m_TMResponse.clear();
        m_admin1->StopChart();
        yieldOnce();
        if (!self || !GetTMResponse())
            return false;
    }
    if (!task->TrendmillProfile.isEmpty()) {
        m_TMResponse.clear();
        m_admin1->LoadProfile(task->TrendmillProfile);
        yieldOnce();
        if (!self || !GetTMResponse())
            return false;
    }
    m_TMResponse.clear();

    const struct
    {
        int channel;
        const char *caption;
    } captions[] = {{channelOf(task->TrendmillAZChannel()), "Azimuth"},
                    {channelOf(task->TrendmillELChannel()), "Elevation"},
                    {channelOf(task->TrendmillRAChannel()), "Right Ascension"},
                    {channelOf(task->TrendmillDECChannel()), "Declination"}};
    for (const auto &c : captions) {
        if (c.channel > 0)
            sendTrendmillMsg(captionFrame(c.channel, QString::fromLatin1(c.caption)));
    }

    m_admin1->setTrendmillMode(task->TrendmillIsServer ? TrendmillAdmin1::kServerMode
                                                       : TrendmillAdmin1::kStandAlone);
    yieldOnce();
    if (!self)
        return false;
    if (!GetTMResponse())
        Add2TMLog(QStringLiteral("Mode Change failed."));
    if (!self)
        return false;

    m_TMResponse.clear();
    m_admin1->StartChart();
    const Platform::WaitResult started = Platform::waitUntil(
        [this] { return !m_TMResponse.isEmpty(); }, m_tmLimits.startChartMs, nullptr, this);
    if (!self)
        return false;
    if (started == Platform::WaitResult::TimedOut)
        Add2TMLog(QStringLiteral("Time out waiting for response after Start Chart"));

    if (m_admin1->TrendmillMode() == TrendmillAdmin1::kServerMode) {
        m_TMResponse.clear();
        if (task->TrendmillPublish)
            m_admin1->Publish();
        else
            m_admin1->Unpublish();
        if (!self)
            return false;
        if (!GetTMResponse())
            Add2TMLog(QStringLiteral("Publish failed."));
        if (!self)
            return false;
    }

    sendTrendmillMsg(QStringLiteral("CLT%%Telescope: ") + TelescopeName);
    if (!task->ObjectName.trimmed().isEmpty())
        sendTrendmillMsg(QStringLiteral("CLT%%Object: ") + task->ObjectName);
    sendTrendmillMsg(QStringLiteral("CLT%%Observation Type: ") + task->TaskType);

    if (!m_admin1->Connected())
        return false;
    m_panel.LBLS.clear();
    changed();
    // The result is what the chart says now: wait for the answer to this very request,
    // not for one that came before it.
    m_admin1->UpdateStatus();
    if (!self)
        return false;
    Platform::waitUntil([this] { return !m_admin1->Connected() || !m_admin1->StatusPending(); },
                        m_tmLimits.statusMs, nullptr, this);
    if (!self)
        return false;
    return m_admin1->LoggingData();
}

// ----- Feed and end -------------------------------------------------------------------

void Core::UpdateTrendmillCoords(int index)
{
    if (index < 0 || index >= static_cast<int>(Tasks.size()))
        return;
    const TaskPtr task = Tasks.at(static_cast<size_t>(index));
    if (!task || !task->UseTrendmill || !m_admin1->Connected())
        return;
    const struct
    {
        int channel;
        QString text;
    } values[] = {{channelOf(task->TrendmillRAChannel()), m_panel.txtRA},
                  {channelOf(task->TrendmillDECChannel()), m_panel.txtDECL},
                  {channelOf(task->TrendmillAZChannel()), m_panel.txtAZ},
                  {channelOf(task->TrendmillELChannel()), m_panel.txtEL}};
    for (const auto &v : values) {
        if (v.channel > 0)
            sendTrendmillMsg(QStringLiteral("MSGDATA:") + QString::number(v.channel) + v.text);
    }
}

void Core::Trendmill_Disconnect(std::optional<int> index)
{
    if (!index) {
        if (m_admin1->Connected())
            m_admin1->Disconnect();
        return;
    }
    if (*index < 0 || *index >= static_cast<int>(Tasks.size()))
        return;
    const TaskPtr task = Tasks.at(static_cast<size_t>(*index));
    if (!task || !task->UseTrendmill || !m_admin1->Connected())
        return;
    if (task->TrendmillStop) {
        if (m_admin1->Published())
            m_admin1->Unpublish();
        m_admin1->StopChart();
    }
    m_admin1->Disconnect();
}

// ----- Communication log ----------------------------------------------------------------

QString Core::tmLogFile(const QDate &localDate)
{
    return QDir(Platform::programFolder())
        .filePath(localDate.toString(QStringLiteral("yyMMdd")) + QStringLiteral("TM2HLLog.txt"));
}

void Core::chkSaveTMLog_Click(bool ticked)
{
    m_panel.chkSaveTMLog = ticked;
    changed();
}

void Core::Add2TMLog(const QString &text)
{
    const QDate today = Platform::clock().nowLocal().date();
    QString entry;
    // The date opens the first entry of each day; the whole date is compared, so a run
    // that is quiet from one month to the same day of the next still starts a new file.
    if (today != m_tmLogDay) {
        m_tmLogDay = today;
        m_tmDayFile = tmLogFile(today);
        entry = today.toString(QStringLiteral("yyMMdd"));
    }
    entry += utTimeText(utNow()) + QLatin1Char(' ') + text + QStringLiteral("\r\n");

    if (m_panel.chkSaveTMLog) {
        QFile file(m_tmDayFile);
        // A file that cannot be written loses the entry there; the box and the link go on.
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(Platform::Cp1252::encode(entry));
    }

    m_panel.txtTM += entry;
    if (m_panel.txtTM.size() > kTMLogMax)
        m_panel.txtTM = m_panel.txtTM.right(kTMLogKeep);
    changed();
}

} // namespace ControlPoint
