// What the control point believes of its driver, and what it tells when it cannot: a stop
// the driver does not confirm, and reports that are no position. The control point, its
// window and a client on loopback, with the fake driver program as the driver.
#include "ControlPointTestSupport.h"

#include "control_point/Form1.h"
#include "telescope/TaskRecord.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>

#include <csignal>
#include <sys/types.h>

using namespace CpTest;

namespace {

// Waits until the window's frame has passed and it shows the panel again.
bool frameShown(ControlPoint::Form1 &window)
{
    auto *frame = window.findChild<QTimer *>(QStringLiteral("frameTimer"));
    return frame && Platform::waitUntil([frame] { return !frame->isActive(); }, 5000) ==
                        Platform::WaitResult::Done;
}

template <typename Widget> QString shown(ControlPoint::Form1 &window, const char *name)
{
    const Widget *w = window.findChild<Widget *>(QString::fromLatin1(name));
    return w ? w->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

QByteArray logText(const ControlPoint::Core &core)
{
    QFile log(core.LogFileName());
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// The control point's log on for the object's life (the setting is left as it was).
class LogKept
{
public:
    explicit LogKept(ControlPoint::Core &core) : m_core(core), m_was(core.KeepLog())
    {
        if (!m_was)
            m_core.mnuKeepLog_Click();
    }
    ~LogKept()
    {
        if (!m_was && m_core.KeepLog())
            m_core.mnuKeepLog_Click();
    }
    LogKept(const LogKept &) = delete;
    LogKept &operator=(const LogKept &) = delete;

private:
    ControlPoint::Core &m_core;
    bool m_was;
};

std::string said(const Client &client, int from)
{
    return client.since(from).join(u'\n').toStdString();
}

} // namespace

// The driver hangs (SIGSTOP). A stop from the client gets its own short deadline: once it
// has passed, the client, the log and the window say that the stop was not confirmed and
// that the antenna may still be moving. When the driver runs again, that stop is not carried
// out late, behind the move the client orders next.
TEST(DriverTrust, AStopTheDriverDoesNotConfirmIsToldAtItsDeadlineAndNeverRunsLate)
{
    LoadedTelescope scope;
    ControlPoint::Core &core = scope.cp.core;
    Client &client = *scope.client;
    ASSERT_NE(core.rot(), nullptr);
    const LogKept log(core);
    ASSERT_TRUE(core.KeepLog());
    ControlPoint::Form1 window(core);
    window.show();
    const qint64 pid = core.rot()->processId();
    const qsizetype logged = scope.fakeLog().size();

    const QString told = QStringLiteral("MSG: Stop Error: ");
    const int from = client.lines.size();
    // The driver runs again once the client has been told (the test's own waits cannot end
    // while the control point waits for its hung driver).
    qint64 toldAfterMs = -1;
    QElapsedTimer clock;
    QObject::connect(&client.socket, &QTcpSocket::readyRead, [&] {
        if (toldAfterMs >= 0 || client.since(from).filter(QRegularExpression("^" + told)).isEmpty())
            return;
        toldAfterMs = clock.elapsed();
        ::kill(static_cast<pid_t>(pid), SIGCONT);
    });
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGSTOP), 0);
    clock.start();
    client.send(QStringLiteral("STOP:"));
    const int at = client.waitForPrefix(told, 30000, from);
    ::kill(static_cast<pid_t>(pid), SIGCONT);
    ASSERT_GE(at, 0) << said(client, from);
    EXPECT_GE(toldAfterMs, ControlPoint::Core::kStopCallMs - 100);
    EXPECT_LE(toldAfterMs, ControlPoint::Core::kStopCallMs + 2000);
    const QString line = client.lines.at(at);
    EXPECT_TRUE(line.endsWith(
        QLatin1String("The stop was not confirmed: the antenna may still be moving.")))
        << line.toStdString();
    EXPECT_EQ(logText(core).count(line.mid(5).toUtf8()), 1) << logText(core).toStdString();
    ASSERT_TRUE(frameShown(window));
    EXPECT_EQ(shown<QLabel>(window, "LBLS"), line.mid(5));

    // The next move reaches the device, and the stop never does.
    const int next = client.lines.size();
    client.send(QStringLiteral("AZIMUTH:50"));
    client.send(QStringLiteral("TELESCOPENAME?"));
    ASSERT_GE(client.waitFor(QStringLiteral("TELESCOPENAME: Dish"), 20000, next), 0)
        << said(client, next);
    client.settle(1000);
    EXPECT_EQ(scope.fakeLogSince(logged), QStringLiteral("GotoAZ 50"));
}

// A report that is no position (not a number, infinite, outside its axis's field) makes that
// axis's position unknown, with one message that names the answer (window, log and client),
// however often the driver repeats it; nothing of it reaches the client as a position.
TEST(DriverTrust, AReportThatIsNoPositionMakesTheAxisUnknownWithOneMessage)
{
    ScriptedBin bin;
    // Every read reports the answer and replies with the stored value 0.
    bin.fakeDriver(QStringLiteral("Garbled"),
                   {QStringLiteral("report:AZ:AZ:nan"), QStringLiteral("reply:AZ:d0"),
                    QStringLiteral("report:EL:EL:1e999"), QStringLiteral("reply:EL:d0")});
    const QRegularExpression position("^(AZ|EL|AZIMUTH|ELEVATION):");
    {
        LoadedTelescope scope({}, QStringLiteral("Garbled"));
        ControlPoint::Core &core = scope.cp.core;
        Client &client = *scope.client;
        ControlPoint::Form1 window(core);
        window.show();
        const int from = client.lines.size();
        client.settle(2500);
        const QString az = QStringLiteral("AZ reported by the driver not a number: nan");
        const QString el = QStringLiteral("EL reported by the driver out of range: 1e999 "
                                          "(allowed -90 to 180)");
        EXPECT_EQ(client.lines.count(QStringLiteral("MSG: ") + az), 1) << said(client, 0);
        EXPECT_EQ(client.lines.count(QStringLiteral("MSG: ") + el), 1) << said(client, 0);
        EXPECT_TRUE(client.lines.filter(position).isEmpty()) << said(client, 0);
        EXPECT_FALSE(core.positionKnown(true));
        EXPECT_FALSE(core.positionKnown(false));
        ASSERT_TRUE(frameShown(window));
        EXPECT_TRUE(shown<QLineEdit>(window, "txtAZ").isEmpty());
        EXPECT_TRUE(shown<QLineEdit>(window, "txtEL").isEmpty());
        EXPECT_TRUE(shown<QLabel>(window, "LBLS") == az || shown<QLabel>(window, "LBLS") == el)
            << shown<QLabel>(window, "LBLS").toStdString();
        client.send(QStringLiteral("STATUS?"));
        ASSERT_GE(client.waitForPrefix(QStringLiteral("NSBW: "), 5000, from), 0);
        client.settle(300);
        EXPECT_TRUE(client.since(from).filter(position).isEmpty()) << said(client, from);
    }

    // Answers of every kind, after a position was known: each makes the axis unknown at
    // once and is told once; a position afterwards is known again, and the same bad answer
    // after it is told again.
    LoadedTelescope scope;
    ControlPoint::Core &core = scope.cp.core;
    Client &client = *scope.client;
    const LogKept log(core);
    const struct
    {
        bool azimuth;
        const char *text;
        const char *message;
    } cases[] = {
        {true, "NaN", "AZ reported by the driver not a number: NaN"},
        {true, "-inf", "AZ reported by the driver not a number: -inf"},
        {true, "800", "AZ reported by the driver out of range: 800 (allowed -360 to 720)"},
        {true, "12 deg", "AZ reported by the driver not a number: 12 deg"},
        {true, "", "AZ reported by the driver not a number: "},
        {false, "inf", "EL reported by the driver not a number: inf"},
        {false, "-95", "EL reported by the driver out of range: -95 (allowed -90 to 180)"},
        {false, "ERR", "EL reported by the driver not a number: ERR"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto report = [&](const QString &text) {
            c.azimuth ? core.txtAzread_Change(text) : core.txtELread_Change(text);
        };
        report(QStringLiteral(" 33.5"));
        ASSERT_TRUE(core.positionKnown(c.azimuth));
        const int from = client.lines.size();
        report(QString::fromLatin1(c.text));
        EXPECT_FALSE(core.positionKnown(c.azimuth));
        EXPECT_TRUE((c.azimuth ? core.panel().txtAZ : core.panel().txtEL).isEmpty());
        EXPECT_EQ(core.panel().LBLS, QString::fromLatin1(c.message));
        report(QString::fromLatin1(c.text));
        EXPECT_FALSE(core.positionKnown(c.azimuth));
        const QString message = QStringLiteral("MSG: ") + QString::fromLatin1(c.message);
        ASSERT_GE(client.waitFor(message, 5000, from), 0) << said(client, from);
        client.settle(100);
        EXPECT_EQ(client.since(from).count(message), 1) << said(client, from);
        // Whole log entries: the empty answer's message begins every other one.
        EXPECT_EQ(logText(core).count(QByteArray(c.message) + "\r\n"), 1);
    }
}

// A driver that answers Park without parking (the antenna stays where it was, away from the
// park position): the park task ends with an error that says so, not as a park.
TEST(DriverTrust, AParkTheDriverNeverStartsIsAnError)
{
    ScriptedBin bin;
    bin.fakeDriver(QStringLiteral("Idle"), {QStringLiteral("reply:Park:e")});
    LoadedTelescope scope({}, QStringLiteral("Idle"));
    ControlPoint::Core &core = scope.cp.core;
    Client &client = *scope.client;
    int from = client.lines.size();
    client.send(QStringLiteral("AZIMUTH:20"));
    client.send(QStringLiteral("ELEVATION:30"));
    ASSERT_GE(client.waitFor(QStringLiteral("ELEVATION: 30"), 10000, from), 0)
        << said(client, from);
    Telescope::clsRotatorTask t;
    t.TaskType = QStringLiteral("PARK");
    t.StartType = QStringLiteral("IMMEDIATE");
    t.setStartVal(Telescope::TaskValue(QStringLiteral("00:00:00")));
    t.StopType = QStringLiteral("IMMEDIATE");
    t.StopVal = Telescope::TaskValue(QStringLiteral("00:00:00"));
    t.Pnum = -1;
    from = client.lines.size();
    client.send(Telescope::TaskRecord::format(QStringLiteral("ADDTASK:"), 0, t));
    ASSERT_GE(client.waitFor(QStringLiteral("RUNNINGTASKS:0"), 30000, from), 0)
        << said(client, from);
    const QString error = QStringLiteral(
        "MSG:Move Error: Azimuth halted at 20.00, target 180.00; Elevation halted at 30.00, "
        "target 80.00");
    const QStringList lines = client.since(from);
    ASSERT_EQ(lines.count(error), 1) << said(client, from);
    EXPECT_LT(lines.indexOf(error), lines.indexOf(QStringLiteral("RUNNINGTASKS:0")));
    EXPECT_FALSE(core.RunningTasks);
}
