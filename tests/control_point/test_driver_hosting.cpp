// Loading a telescope definition starts, creates, connects and configures its driver in
// that order; every failure gives its report; unloading leaves no driver program behind.
#include "ControlPointTestSupport.h"

#include "platform/Prompter.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <csignal>
#include <sys/types.h>

using namespace CpTest;

namespace {

// The requests the host wrote to its driver, from the link's trace ("C 3 Member ...").
QStringList g_requests;

void captureTrace(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (QLatin1String(context.category) != QLatin1String("horizel.driverlink"))
        return;
    static const QRegularExpression out(QStringLiteral("^out \"([CGL]) \\d+ (\\w+)"));
    const QRegularExpressionMatch m = out.match(message);
    if (m.hasMatch())
        g_requests << m.captured(1) + QLatin1Char(' ') + m.captured(2);
}

class TraceRequests
{
public:
    TraceRequests()
    {
        g_requests.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("horizel.driverlink.debug=true"));
        m_previous = qInstallMessageHandler(captureTrace);
    }
    ~TraceRequests()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }

private:
    QtMessageHandler m_previous = nullptr;
};

bool processAlive(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

} // namespace

TEST(DriverHosting, LoadsInOrderAndUnloadsWithoutTrace)
{
    Platform::ScriptedPrompter prompts;
    ControlPointUnderTest cp;
    auto client = cp.loggedOnClient();
    writeDefinition("Dish", fakeDefinition());
    qint64 pid = 0;
    {
        TraceRequests trace;
        const int from = client->lines.size();
        client->send("TELESCOPENAME:Dish");
        ASSERT_GE(client->waitFor("TELESCOPENAME:Dish", 10000, from), 0);
        ASSERT_GE(client->waitForPrefix("NSBW: ", 5000, from), 0);
        // Started and created, its status channel given (a refused connection tells why
        // there), connected, configured, identified, then the site.
        const QStringList head = g_requests.mid(0, 21);
        EXPECT_EQ(head, (QStringList{"G Identity",
                                     "L StatusReportHandle",
                                     "C ConnectToDevice",
                                     "L AZreportHandle",
                                     "L ELreportHandle",
                                     "L ELLimitLowHandle",
                                     "L ELLimitHighHandle",
                                     "L AZLimitLowHandle",
                                     "L AZLimitHighHandle",
                                     "L StatusReportHandle",
                                     "L ParkAz",
                                     "L ParkEL",
                                     "L ELTimeOutSeconds",
                                     "L AZTimeOutSeconds",
                                     "L ELmin",
                                     "L AZmin",
                                     "L AZrange",
                                     "L ELrange",
                                     "L AZerror",
                                     "L ELerror",
                                     "G Identity"}));
        EXPECT_EQ(g_requests.mid(21, 2), (QStringList{"L Latitude", "L Longitude"}));
        const QStringList lines = client->since(from);
        EXPECT_LT(lines.indexOf("MSG: Connected to Fake_Axis_Driver"),
                  lines.indexOf("DRIVERID:FAKE 01.00.000"));
        EXPECT_LT(lines.indexOf("DRIVERID:FAKE 01.00.000"), lines.indexOf("TELESCOPENAME:Dish"));
    }
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_TRUE(cp.core.TelescopeLoaded);
    EXPECT_EQ(cp.core.TelescopeName, "Dish");
    EXPECT_EQ(cp.core.panel().LBLDriverName, "Driver: Fake_Axis_Driver");
    EXPECT_EQ(cp.core.panel().LBLS, "Telescope Loaded.");
    EXPECT_EQ(cp.core.panel().txtAZErr, " .5");
    // The client has sent no site of its own: the file's 52.5 stands until it does.
    EXPECT_DOUBLE_EQ(cp.core.astroHelper()->get("lat").toDouble(), 52.5);
    EXPECT_DOUBLE_EQ(cp.core.rot()->get("ParkEL").value.toDouble(), 80.0);
    EXPECT_DOUBLE_EQ(cp.core.rot()->get("AZerror").value.toDouble(), 0.5);
    EXPECT_EQ(Platform::GetSetting(kApp, kSection, "DefaultTelescope"), "Dish");
    // The beam widths are answered once the definition set them.
    int from = client->lines.size();
    client->send("EWBW?");
    EXPECT_GE(client->waitFor("EWBW: 3", 5000, from), 0);
    pid = cp.core.rot()->processId();
    ASSERT_TRUE(processAlive(pid));

    // Unloading: the client hears it in this order, and the driver program is gone.
    from = client->lines.size();
    cp.core.mnuUnloadTelescope_Click();
    ASSERT_GE(client->waitFor("MSG: Driver unloaded.", 5000, from), 0);
    EXPECT_EQ(client->since(from),
              (QStringList{"MSG: Unloading Telescope from Control Point....",
                           "MSG:No Tasks Running at Control Point.", "RUNNINGTASKS:0",
                           "DRIVERID:", "MSG: Telescope Unloaded.", "MSG: Driver unloaded."}));
    EXPECT_EQ(cp.core.rot(), nullptr);
    EXPECT_EQ(cp.core.TelescopeName, "NONE");
    EXPECT_FALSE(processAlive(pid));
}

TEST(DriverHosting, FailuresGiveTheirReports)
{
    ScriptedBin bin;
    bin.fakeDriver("Refusing", {"reply:ConnectToDevice:f"});
    bin.fakeDriver("Throwing", {"error:ConnectToDevice:8002:Port busy"});
    bin.fakeDriver("Lacking", {"remove:ParkAz"});
    bin.program("NotADriver", "#!/bin/sh\nexit 0\n");
    const QString driverFolder = Platform::DriverLink::driverFolder();

    const struct
    {
        const char *name;
        QString body;
        QString report; // the message box; empty: none
        QString lastLine;
    } cases[] = {
        {"Missing", {}, {}, {}},
        {"Flag",
         "ALLOWAZFLIP = yes\r\nDRIVER = Fake_Axis_Driver\r\n",
         "There was an error loading: \r\nType mismatch\r\nDriver: ",
         {}},
        {"NoProgram",
         fakeDefinition("Nowhere"),
         "There was an error loading: " + driverFolder + "/Nowhere\r\n",
         {}},
        {"NoObject", fakeDefinition("NotADriver"),
         "There was an error loading: " + driverFolder + "/NotADriver\r\n",
         "Line: Set Rot = CreateObject(NotADriver.clsRotator)\r\n"},
        {"Throws",
         fakeDefinition("Throwing"),
         "There was an error loading: " + driverFolder + "/Throwing\r\nPort busy\r\nDriver: " +
             driverFolder + "/Throwing\r\nLine: Success = ROT.ConnectToDevice(DeviceIni)\r\n",
         {}},
        {"Lacks", fakeDefinition("Lacking"),
         "There was an error loading: " + driverFolder + "/Lacking\r\n",
         "Line: ROT.AZreportHandle = txtAzread.hwnd\r\n"},
        {"NoDriver",
         "AZERR = 1\r\n",
         "There was an error loading: \r\nObject variable or With block variable not set\r\n"
         "Driver: \r\nLine: ROT.AZreportHandle = txtAzread.hwnd\r\n",
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Platform::ScriptedPrompter prompts;
        ControlPointUnderTest cp;
        auto client = cp.loggedOnClient();
        if (!c.body.isEmpty())
            writeDefinition(QString::fromLatin1(c.name), c.body);
        const int from = client->lines.size();
        client->send("TELESCOPENAME:" + QString::fromLatin1(c.name));
        ASSERT_GE(client->waitForPrefix("NSBW: ", 15000, from), 0);
        const QStringList lines = client->since(from);
        EXPECT_FALSE(cp.core.TelescopeLoaded);
        if (c.body.isEmpty()) {
            EXPECT_EQ(lines.first(), "MSG:Could not find Missing");
            continue;
        }
        EXPECT_TRUE(lines.contains("MSG:Could not load " + QString::fromLatin1(c.name) + ".TDF"))
            << lines.join("\n").toStdString();
        const QStringList boxes = prompts.messages();
        ASSERT_EQ(boxes.size(), 1) << lines.join("\n").toStdString();
        EXPECT_TRUE(boxes.first().startsWith(c.report)) << boxes.first().toStdString();
        if (!c.lastLine.isEmpty()) {
            EXPECT_TRUE(boxes.first().endsWith(c.lastLine)) << boxes.first().toStdString();
        } else if (QLatin1String(c.name) == QLatin1String("NoProgram")) {
            EXPECT_FALSE(boxes.first().contains("Line: "));
        }
        // The client hears the same report on one line.
        QString flat = boxes.first();
        flat.replace("\r\n", " | ");
        EXPECT_TRUE(lines.contains("MSG: " + flat)) << lines.join("\n").toStdString();
    }

    // A driver that refuses the connection, after a telescope was loaded: no box; the
    // status texts, the failure with the driver's own reason and the name that was not
    // loaded go to the client, never "Telescope Loaded."; no telescope and no program is left.
    bin.fakeDriver("Unreachable",
                   {"report:ConnectToDevice:STATUS:Connection refused", "reply:ConnectToDevice:f"});
    const struct
    {
        const char *driver;
        QString reason;
    } refusals[] = {{"Refusing", {}}, {"Unreachable", ": Connection refused"}};
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.driver);
        Platform::ScriptedPrompter prompts;
        ControlPointUnderTest cp;
        auto client = cp.loggedOnClient();
        writeDefinition("Dish", fakeDefinition());
        client->send("TELESCOPENAME:Dish");
        ASSERT_GE(client->waitFor("TELESCOPENAME:Dish", 15000), 0);
        writeDefinition("Refuses", fakeDefinition(QString::fromLatin1(r.driver)));
        int from = client->lines.size();
        client->send("TELESCOPENAME:Refuses");
        ASSERT_GE(client->waitForPrefix("NSBW: ", 15000, from), 0);
        QStringList lines = client->since(from);
        const int failed =
            lines.indexOf("MSG: Failed to connect to " + QString::fromLatin1(r.driver));
        ASSERT_GE(failed, 0) << lines.join("\n").toStdString();
        const QString why = "Telescope not loaded: failed to connect to " +
                            QString::fromLatin1(r.driver) + r.reason;
        EXPECT_EQ(lines.mid(failed + 1, 3),
                  (QStringList{"MSG: " + why, "DRIVERID:", "MSG:Could not load Refuses.TDF"}))
            << lines.join("\n").toStdString();
        EXPECT_TRUE(lines.filter("Telescope Loaded").isEmpty()) << lines.join("\n").toStdString();
        EXPECT_TRUE(prompts.asked.empty());
        EXPECT_EQ(cp.core.rot(), nullptr);
        EXPECT_FALSE(cp.core.TelescopeLoaded);
        EXPECT_EQ(cp.core.panel().LBLS, why);
        EXPECT_EQ(cp.core.panel().LBLTelName, "Telescope Not Loaded");
        EXPECT_TRUE(cp.core.panel().LBLDriverID.isEmpty());
        EXPECT_FALSE(cp.core.panel().mnuManualMoveEnabled);
        from = client->lines.size();
        client->send("TELESCOPENAME?");
        EXPECT_GE(client->waitFor("TELESCOPENAME: NONE", 5000, from), 0);
    }
}

// The driver program ends on its own (killed) while loaded: the control point holds no
// driver, shows no position, refuses moves and runs with one message that tells what to do,
// and loads the telescope again on request.
TEST(DriverHosting, AnEndedDriverLeavesNoTelescopeUntilLoadedAgain)
{
    LoadedTelescope scope;
    ControlPoint::Core &core = scope.cp.core;
    Client &client = *scope.client;
    ASSERT_TRUE(core.rot());
    ASSERT_TRUE(Platform::waitUntil([&] { return !core.panel().txtAZ.isEmpty(); }, 5000) ==
                Platform::WaitResult::Done);
    const qint64 pid = core.rot()->processId();
    int from = client.lines.size();
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    const QString ended = ControlPoint::Core::driverEndedText();
    ASSERT_GE(client.waitFor("MSG: " + ended, 10000, from), 0);
    EXPECT_TRUE(client.since(from).contains("DRIVERID:"));
    EXPECT_EQ(core.rot(), nullptr);
    EXPECT_TRUE(core.driverEnded());
    EXPECT_FALSE(core.TelescopeLoaded);
    EXPECT_EQ(core.TelescopeName, "NONE");
    const ControlPoint::Panel &p = core.panel();
    EXPECT_EQ(p.LBLS, ended);
    EXPECT_EQ(p.LBLTelName, "Telescope Not Loaded");
    EXPECT_TRUE(p.LBLDriverName.isEmpty());
    EXPECT_TRUE(p.LBLDriverID.isEmpty());
    EXPECT_TRUE(p.txtAZ.isEmpty());
    EXPECT_TRUE(p.txtEL.isEmpty());
    EXPECT_FALSE(p.mnuManualMoveEnabled);
    EXPECT_FALSE(p.mnuUnloadTelescopeVisible);
    EXPECT_FALSE(p.cmdRunTasksVisible);

    // Every way to move or run is refused with the same message; the status line keeps it.
    const std::function<void()> attempts[] = {
        [&] {
            core.setRequestedBoxes("30", "40", "", "");
            core.mnuManualAZEL_Click();
        },
        [&] {
            core.setRequestedBoxes("30", "40", "", "");
            core.mnuMoveAZ_Click();
        },
        [&] {
            core.setRequestedBoxes("30", "40", "", "");
            core.mnuMoveEL_Click();
        },
        [&] { core.RunTasks(); },
        [&] { client.send("AZIMUTH:30"); },
        [&] { client.send("RUNTASKS:"); },
        [&] { client.send("ADDTASK:x"); },
    };
    for (const auto &attempt : attempts) {
        from = client.lines.size();
        attempt();
        EXPECT_GE(client.waitFor("MSG: " + ended, 5000, from), 0)
            << client.since(from).join("\n").toStdString();
        EXPECT_EQ(core.panel().LBLS, ended);
    }
    client.settle(1500);
    EXPECT_TRUE(
        client.since(from).filter(QRegularExpression("^(AZ|EL|AZIMUTH|ELEVATION):")).isEmpty())
        << client.since(from).join("\n").toStdString();
    EXPECT_FALSE(core.RunningTasks);

    // Loaded again: a new driver, and the message no longer holds.
    from = client.lines.size();
    client.send("TELESCOPENAME:Dish");
    ASSERT_GE(client.waitFor("TELESCOPENAME:Dish", 15000, from), 0);
    ASSERT_TRUE(core.rot() && core.rot()->isRunning());
    EXPECT_NE(core.rot()->processId(), pid);
    EXPECT_FALSE(core.driverEnded());
    EXPECT_TRUE(core.TelescopeLoaded);
    from = client.lines.size();
    client.send("AZIMUTH:30");
    EXPECT_TRUE(Platform::waitUntil([&] { return scope.fakeLog().contains("GotoAZ 30"); }, 10000) ==
                Platform::WaitResult::Done);
    EXPECT_FALSE(client.since(from).contains("MSG: " + ended));
}

// Positions come only from the driver's reports. A driver that answers reads without ever
// reporting (its device has not answered) gives no position: none in the status burst,
// none every second, the actual boxes blank. A reported one goes out; a read that fails
// withdraws it; the same number reported again goes out again.
TEST(DriverHosting, PositionsAreOnlyWhatTheDriverReported)
{
    ScriptedBin bin;
    bin.fakeDriver(QStringLiteral("Unread"),
                   {QStringLiteral("reply:AZ:d10"), QStringLiteral("reply:EL:d20")});
    bin.fakeDriver(QStringLiteral("Failing"), {QStringLiteral("error:AZ:91:Device unreachable"),
                                               QStringLiteral("reply:EL:d20")});
    const QRegularExpression position("^(AZ|EL|AZIMUTH|ELEVATION):");
    {
        LoadedTelescope scope({}, QStringLiteral("Unread"));
        ControlPoint::Core &core = scope.cp.core;
        Client &client = *scope.client;
        client.settle(2500);
        EXPECT_TRUE(client.lines.filter(position).isEmpty())
            << client.lines.join("\n").toStdString();
        EXPECT_FALSE(core.positionKnown(true));
        EXPECT_FALSE(core.positionKnown(false));
        EXPECT_TRUE(core.panel().txtAZ.isEmpty());
        EXPECT_TRUE(core.panel().txtRA.isEmpty());
        EXPECT_TRUE(core.panel().txtDECL.isEmpty());
    }
    LoadedTelescope scope({}, QStringLiteral("Failing"));
    ControlPoint::Core &core = scope.cp.core;
    Client &client = *scope.client;
    int from = client.lines.size();
    core.txtAzread_Change(QStringLiteral("33"));
    EXPECT_TRUE(core.positionKnown(true));
    EXPECT_EQ(core.panel().txtAZ, "33");
    EXPECT_GE(client.waitFor("AZIMUTH: 33", 5000, from), 0);
    core.ReadAZ();
    EXPECT_FALSE(core.positionKnown(true));
    EXPECT_TRUE(core.panel().txtAZ.isEmpty());
    from = client.lines.size();
    client.send("AZIMUTH?");
    client.send("STATUS?");
    ASSERT_GE(client.waitForPrefix("NSBW: ", 5000, from), 0);
    client.settle(1500);
    EXPECT_TRUE(client.since(from).filter(QRegularExpression("^(AZ|AZIMUTH):")).isEmpty())
        << client.since(from).join("\n").toStdString();
    from = client.lines.size();
    core.txtAzread_Change(QStringLiteral("33"));
    EXPECT_GE(client.waitFor("AZIMUTH: 33", 5000, from), 0);
}

TEST(DriverHosting, ReportBoxesPassReportsOn)
{
    ScriptedBin bin;
    bin.fakeDriver("Reporting",
                   {"report:TestAZlimitHigh:AZLIMHIGH:1", "report:TestELLimitLow:ELLIMLOW:On",
                    "report:TestELLimitHigh:ELLIMHIGH:0", "report:TestAZlimitLow:AZLIMLOW:OFF",
                    "report:AZ:AZ: 123.40", "report:AZ:STATUS:MOVING: FALSE", "reply:AZ:d123.4"});
    ControlPointUnderTest cp;
    auto client = cp.loggedOnClient();
    writeDefinition("Rep", fakeDefinition("Reporting"));
    int from = client->lines.size();
    client->send("TELESCOPENAME:Rep");
    ASSERT_GE(client->waitFor("MSG:EL Lower Limit Reached", 15000, from), 0);
    const QStringList lines = client->since(from);
    // The burst's limit tests bring the limit lines, in the order of the tests.
    const int high = lines.indexOf("MSG:AZ Upper Limit Reached");
    ASSERT_GE(high, 0);
    EXPECT_EQ(lines.mid(high, 4),
              (QStringList{"MSG:AZ Upper Limit Reached", "MSG:AZ Lower Limit Cleared",
                           "MSG:EL Upper Limit Cleared", "MSG:EL Lower Limit Reached"}));
    EXPECT_TRUE(cp.core.panel().limitAZHighOn);
    EXPECT_TRUE(cp.core.panel().limitELLowOn);
    EXPECT_FALSE(cp.core.panel().limitAZLowOn);
    // A position read brings the reported azimuth once; the same number again is not sent.
    EXPECT_TRUE(lines.contains("AZIMUTH: 123.4"));
    EXPECT_TRUE(lines.contains("MSG: MOVING: FALSE"));
    from = client->lines.size();
    client->send("AZIMUTH?");
    ASSERT_GE(client->waitForPrefix("AZIMUTH:", 5000, from), 0);
    client->settle();
    EXPECT_EQ(client->since(from).filter("AZIMUTH:").size(), 1);
    EXPECT_DOUBLE_EQ(cp.core.ActualAZ, 123.4);
    EXPECT_EQ(cp.core.panel().txtAZ, " 123.40");
}

// Numbers from a definition and from a driver are held to their ranges where they enter: a
// definition with one outside is not loaded (its report names the key and the value); a
// driver's time-out that no wait can hold leaves the default bound, so a move is not
// declared timed out at its first look; a position no antenna can have is not taken.
TEST(DriverHosting, NumbersFromTheDefinitionAndTheDriverKeepTheirRanges)
{
    const struct
    {
        const char *item;
        const char *report;
    } cases[] = {
        {"AZTIMEOUT = 1e300", "AZTIMEOUT out of range: 1e300 (allowed 0 to 86400)"},
        {"AZTIMEOUT = 1e5000", "AZTIMEOUT out of range: 1e5000 (allowed 0 to 86400)"},
        {"LATITUDE = 1e4933", "LATITUDE out of range: 1e4933 (allowed -90 to 90)"},
        {"ELTIMEOUT = -1", "ELTIMEOUT out of range: -1 (allowed 0 to 86400)"},
        {"LATITUDE = -1e300", "LATITUDE out of range: -1e300 (allowed -90 to 90)"},
        {"AZRANGE = 1e400", "AZRANGE out of range: 1e400 (allowed 0 to 720)"},
        {"DELAY = 9223372036854775807",
         "DELAY out of range: 9223372036854775807 (allowed 0 to 86400000)"},
        {"MOTORSEQUENCE = 2147483648",
         "MOTORSEQUENCE out of range: 2147483648 (allowed -32768 to 32767)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        Platform::ScriptedPrompter prompts;
        ControlPointUnderTest cp;
        writeDefinition("Bad", QString::fromLatin1(c.item) +
                                   QStringLiteral("\r\nDRIVER = Fake_Axis_Driver\r\n"));
        EXPECT_FALSE(cp.core.LoadTelescopeDefinition(
            Platform::programPath(QStringLiteral("Telescopes/Bad.TDF"))));
        ASSERT_EQ(prompts.messages().size(), 1);
        EXPECT_EQ(prompts.messages().first().toStdString(),
                  "There was an error loading: \r\n" + std::string(c.report) + "\r\nDriver: ");
        EXPECT_EQ(cp.core.rot(), nullptr);
    }

    ScriptedBin bin;
    bin.fakeDriver("Wild", {"movetime:300", "reply:AZTimeOutSeconds:d1e300"});
    LoadedTelescope scope({}, QStringLiteral("Wild"));
    ControlPoint::Core &core = scope.cp.core;
    Client &client = *scope.client;
    core.mnuKeepLog_Click();
    int from = client.lines.size();
    client.send("AZIMUTH:100");
    ASSERT_TRUE(Platform::waitUntil([&] { return core.ActualAZ == 100; }, 10000) ==
                Platform::WaitResult::Done);
    client.send("TELESCOPENAME?");
    ASSERT_GE(client.waitFor("TELESCOPENAME: Dish", 5000, from), 0);
    EXPECT_FALSE(client.since(from).contains("MSG: Move timed out"))
        << client.since(from).join('\n').toStdString();
    EXPECT_EQ(scope.fakeLogSince(0).count("GotoAZ 100"), 1);

    // A position report no antenna can have is told once and never taken.
    from = client.lines.size();
    core.txtAzread_Change(QStringLiteral("1e300"));
    core.txtAzread_Change(QStringLiteral("1e300"));
    EXPECT_DOUBLE_EQ(core.ActualAZ, 100);
    EXPECT_EQ(core.panel().LBLS.toStdString(),
              "AZ reported by the driver out of range: 1e300 (allowed -360 to 720)");
    QFile log(core.LogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_EQ(text.count("AZ reported by the driver out of range: 1e300"), 1);
    EXPECT_EQ(text.count("AZTimeOutSeconds of the driver out of range: 1E+300"), 1);
    client.send("AZIMUTH?");
    ASSERT_GE(client.waitForPrefix("AZIMUTH:", 5000, from), 0);
    EXPECT_EQ(client.lines.at(client.waitForPrefix("AZIMUTH:", 5000, from)), "AZIMUTH: 100");
}

TEST(DriverHosting, NameRequestsDuringALoadWaitForItsEnd)
{
    // A driver that takes a second and a half to connect, and notes each start.
    ScriptedBin bin;
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString starts = scratch.filePath(QStringLiteral("starts"));
    bin.program(QStringLiteral("SlowConnect"),
                QStringLiteral("#!/bin/sh\necho started >> '") + starts +
                    QStringLiteral("'\nexec '") +
                    QDir(qEnvironmentVariable("HORIZEL_BIN_DIR"))
                        .filePath(QStringLiteral("TelescopeDrivers/Fake_Axis_Driver")) +
                    QStringLiteral("' 'delay:ConnectToDevice:1500' \"$@\"\n"));
    const auto startCount = [&] {
        QFile f(starts);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
    };
    writeDefinition(QStringLiteral("Dish"), fakeDefinition(QStringLiteral("SlowConnect")));
    writeDefinition(QStringLiteral("Other"), fakeDefinition(QStringLiteral("SlowConnect")));
    Platform::ScriptedPrompter prompts;
    ControlPointUnderTest cp;
    auto client = cp.loggedOnClient();
    // Sends `lines` as soon as the control point has begun its load (its first step
    // empties the driver's name on the panel): it reads them inside the load's waits.
    const auto whileLoading = [&](const QStringList &lines) {
        auto sent = std::make_shared<QMetaObject::Connection>();
        *sent = QObject::connect(&cp.core, &ControlPoint::Core::panelChanged, [&, sent, lines] {
            if (!cp.core.panel().LBLDriverName.isEmpty())
                return;
            QObject::disconnect(*sent);
            for (const QString &line : lines)
                client->send(line);
        });
    };
    // The same definition asked for again, and its name asked, while it loads: one load,
    // and every answer tells its outcome.
    int from = client->lines.size();
    whileLoading({QStringLiteral("TELESCOPENAME?"), QStringLiteral("TELESCOPENAME:Dish")});
    client->send(QStringLiteral("TELESCOPENAME:Dish"));
    ASSERT_GE(client->waitFor(QStringLiteral("TELESCOPENAME: Dish"), 15000, from), 0)
        << client->since(from).join(u'\n').toStdString();
    ASSERT_GE(client->waitForPrefix(QStringLiteral("NSBW: "), 5000, from), 0);
    client->settle(500);
    QStringList said = client->since(from);
    EXPECT_EQ(said.filter(QRegularExpression(QStringLiteral("^TELESCOPENAME"))),
              (QStringList{"TELESCOPENAME:Dish", "TELESCOPENAME:Dish", "TELESCOPENAME: Dish"}))
        << said.join(u'\n').toStdString();
    EXPECT_TRUE(said.filter(QStringLiteral("Could not load")).isEmpty())
        << said.join(u'\n').toStdString();
    EXPECT_TRUE(said.filter(QStringLiteral("There was an error loading")).isEmpty());
    EXPECT_EQ(startCount(), 1);
    EXPECT_TRUE(cp.core.TelescopeLoaded);
    EXPECT_TRUE(cp.core.rot() && cp.core.rot()->isRunning());

    // Another definition asked for meanwhile is loaded after the one under way.
    from = client->lines.size();
    whileLoading({QStringLiteral("TELESCOPENAME:Other")});
    client->send(QStringLiteral("TELESCOPENAME:Dish"));
    ASSERT_GE(client->waitFor(QStringLiteral("TELESCOPENAME:Other"), 15000, from), 0)
        << client->since(from).join(u'\n').toStdString();
    said = client->since(from);
    EXPECT_EQ(said.filter(QRegularExpression(QStringLiteral("^TELESCOPENAME"))),
              (QStringList{"TELESCOPENAME:Dish", "TELESCOPENAME:Other"}))
        << said.join(u'\n').toStdString();
    EXPECT_EQ(startCount(), 3);
    EXPECT_EQ(cp.core.TelescopeName, QStringLiteral("Other"));
    EXPECT_TRUE(cp.core.rot() && cp.core.rot()->isRunning());
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(u'\n').toStdString();
}

// The client switches telescopes as the main program does: "STOPTASKS:", then the other
// telescope's name. The old driver is ended by its ShutDown (which stops the antenna) while
// the stop still waits for its answer: no Stop Error is told or logged for it. A driver
// that ends on its own under a stop still gives the Stop Error.
TEST(DriverHosting, SwitchingTelescopesGivesNoFalseStopError)
{
    ScriptedBin bin;
    bin.fakeDriver(QStringLiteral("Slow_Stop_Driver"), {QStringLiteral("delay:StopMoving:1000")});
    bin.fakeDriver(QStringLiteral("Dying_Driver"), {QStringLiteral("crash:StopMoving")});
    writeDefinition(QStringLiteral("Other"), fakeDefinition());
    const struct
    {
        const char *driver;
        bool stopError;
    } cases[] = {{"Slow_Stop_Driver", false}, {"Dying_Driver", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.driver);
        LoadedTelescope scope({}, QString::fromLatin1(c.driver));
        ControlPoint::Core &core = scope.cp.core;
        Client &client = *scope.client;
        if (!core.KeepLog())
            core.mnuKeepLog_Click();
        const int from = client.lines.size();
        client.send(QStringLiteral("STOPTASKS:"));
        if (!c.stopError)
            client.send(QStringLiteral("TELESCOPENAME:Other"));
        ASSERT_GE(client.waitFor(QStringLiteral("RUNNINGTASKS:0"), 15000, from), 0)
            << client.since(from).join(u'\n').toStdString();
        if (!c.stopError) {
            ASSERT_GE(client.waitFor(QStringLiteral("TELESCOPENAME:Other"), 15000, from), 0);
            EXPECT_EQ(core.TelescopeName, QStringLiteral("Other"));
        }
        client.settle(500);
        QFile log(core.LogFileName());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray logged = log.readAll();
        EXPECT_EQ(logged.contains("Stop Error"), c.stopError) << logged.toStdString();
        EXPECT_EQ(!client.since(from).filter(QStringLiteral("MSG: Stop Error: ")).isEmpty(),
                  c.stopError)
            << client.since(from).join(u'\n').toStdString();
        core.mnuKeepLog_Click();
    }
}
