// The control point's window and its panel: however fast commands and driver reports come,
// the window catches up once a frame, and what it shows then is the last of each value.
#include "ControlPointTestSupport.h"

#include "ChildCase.h"
#include "control_point/Form1.h"
#include "telescope/TaskRecord.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

using namespace CpTest;

namespace {

// Waits until the window's frame has passed and it shows the panel again.
bool frameShown(ControlPoint::Form1 &window)
{
    auto *frame = window.findChild<QTimer *>(QStringLiteral("frameTimer"));
    return frame && Platform::waitUntil([frame] { return !frame->isActive(); }, 5000) ==
                        Platform::WaitResult::Done;
}

std::string rectText(const QRect &r)
{
    return QStringLiteral("%1x%2 at %3,%4")
        .arg(r.width())
        .arg(r.height())
        .arg(r.x())
        .arg(r.y())
        .toStdString();
}

template <typename Widget> QString shown(ControlPoint::Form1 &window, const char *name)
{
    const Widget *w = window.findChild<Widget *>(QString::fromLatin1(name));
    return w ? w->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

} // namespace

TEST(Window, ChangesWaitForTheFrameAndTheLastOneShows)
{
    ControlPointUnderTest cp;
    ControlPoint::Form1 window(cp.core);
    window.show();
    ASSERT_TRUE(frameShown(window));
    const QString before = shown<QLabel>(window, "LBLLat");

    // A burst of site changes with no turn of the event loop in between: the window does
    // not follow each one, and once the frame has passed it shows the last.
    for (int i = 1; i <= 50; ++i) {
        cp.core.executeLine(QStringLiteral("LATITUDE:%1").arg(i));
        cp.core.executeLine(QStringLiteral("LONGITUDE:%1").arg(100 + i));
    }
    EXPECT_EQ(shown<QLabel>(window, "LBLLat"), before);
    ASSERT_TRUE(frameShown(window));
    EXPECT_EQ(shown<QLabel>(window, "LBLLat"), cp.core.panel().LBLLat);
    EXPECT_EQ(shown<QLabel>(window, "LBLLng"), cp.core.panel().LBLLng);
    EXPECT_TRUE(cp.core.panel().LBLLat.contains(QLatin1String("50")))
        << cp.core.panel().LBLLat.toStdString();
    EXPECT_TRUE(cp.core.panel().LBLLng.contains(QLatin1String("150")))
        << cp.core.panel().LBLLng.toStdString();
}

TEST(Window, AfterABurstOfClientCommandsItShowsTheLastReportedPosition)
{
    LoadedTelescope t;
    ASSERT_TRUE(t.client);
    ControlPoint::Form1 window(t.cp.core);
    window.show();
    ASSERT_TRUE(frameShown(window));

    // Moves and queries in one write, as a client that sends ahead does; the driver reports
    // the position of every move and read.
    auto *txtAZ = window.findChild<QLineEdit *>(QStringLiteral("txtAZ"));
    ASSERT_NE(txtAZ, nullptr);
    QStringList seen;
    QObject::connect(txtAZ, &QLineEdit::textChanged, [&seen](const QString &s) { seen << s; });
    QByteArray burst;
    const int moves = 40;
    for (int i = 1; i <= moves; ++i)
        burst += QStringLiteral("AZIMUTH:%1\r\nELEVATION:%2\r\nAZIMUTH?\r\n")
                     .arg(100 + i)
                     .arg(10 + i)
                     .toLatin1();
    // The name query behind the burst answers once all of it has been obeyed.
    burst += "TELESCOPENAME?\r\n";
    const int from = static_cast<int>(t.client->lines.size());
    QElapsedTimer took;
    took.start();
    t.client->sendRaw(burst);
    const int end = t.client->waitFor(QStringLiteral("TELESCOPENAME: Dish"), 30000, from);
    ASSERT_GE(end, 0);
    const QStringList answers =
        t.client->lines.mid(from, end - from).filter(QStringLiteral("AZIMUTH:"));
    ASSERT_FALSE(answers.isEmpty());
    EXPECT_EQ(answers.last().mid(8).toDouble(), 100 + moves) << answers.last().toStdString();

    ASSERT_TRUE(frameShown(window));
    const qint64 frames = took.elapsed() / ControlPoint::Form1::kFrameMs + 2;
    EXPECT_EQ(txtAZ->text(), t.cp.core.panel().txtAZ);
    EXPECT_EQ(txtAZ->text().toDouble(), 100 + moves) << txtAZ->text().toStdString();
    EXPECT_EQ(shown<QLineEdit>(window, "txtEL").toDouble(), 10 + moves);
    EXPECT_EQ(shown<QLineEdit>(window, "txtAZin"), t.cp.core.panel().txtAZin);
    EXPECT_EQ(shown<QLineEdit>(window, "txtELin"), t.cp.core.panel().txtELin);
    // The box followed the moves in their order, at most once a frame (a frame may
    // begin before the burst and one end after it): never a value out of turn, and
    // not one per report.
    double previous = 0;
    for (const QString &s : seen) {
        EXPECT_GT(s.toDouble(), previous) << seen.join(u' ').toStdString();
        previous = s.toDouble();
    }
    EXPECT_LE(seen.size(), frames) << seen.join(u' ').toStdString();
}

// The window on a screen of a given size: the case runs as a child whose offscreen screen
// has that size. A second control point, whose port another program holds, opens its
// window: the window lies wholly on the screen, and its status lines, which tell that it
// could not listen and on which port, are in view.
TEST(WindowScreenChild, FitsTheScreenAndShowsItCannotListen)
{
    if (!ChildCase::inChildCase())
        GTEST_SKIP() << "runs only as a child with a screen of its size";
    const QStringList wanted = qEnvironmentVariable("HORIZEL_TEST_SCREEN").split(u'x');
    ASSERT_EQ(wanted.size(), 2);
    const QSize screenSize(wanted.at(0).toInt(), wanted.at(1).toInt());

    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    const QString busy = QString::number(holder.serverPort());
    ControlPointUnderTest cp([&] { setting(QStringLiteral("ListenPort"), busy); });
    ControlPoint::Form1 window(cp.core);
    window.show();
    ASSERT_TRUE(frameShown(window));
    QCoreApplication::processEvents();

    const QScreen *screen = window.screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->geometry().size(), screenSize) << "the child has not got its screen";
    const QRect room = screen->availableGeometry();
    EXPECT_TRUE(room.contains(window.frameGeometry()))
        << "window " << rectText(window.frameGeometry()) << " on a screen of " << rectText(room);
    // A window system that has not told the window's frame when the window shows, and then
    // puts a title bar of 20 px above the window where it was asked to stand, still finds
    // room for all of it.
    if (window.frameGeometry().size() == window.geometry().size()) {
        const QRect decorated(window.pos(), window.size() + QSize(0, 20));
        EXPECT_TRUE(room.contains(decorated))
            << "window " << rectText(decorated) << " with its title bar on a screen of "
            << rectText(room);
    }

    const QString cannot = QStringLiteral("Could not listen on 127.0.0.1 port ") + busy;
    for (const char *name : {"LBLS", "LBLLR"}) {
        SCOPED_TRACE(name);
        const auto *line = window.findChild<QLabel *>(QString::fromLatin1(name));
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->text().startsWith(cannot)) << line->text().toStdString();
        EXPECT_TRUE(line->isVisible());
        // In view: on the screen, and not scrolled or clipped away inside the window.
        const QRect onScreen(line->mapToGlobal(QPoint(0, 0)), line->size());
        EXPECT_TRUE(room.contains(onScreen))
            << rectText(onScreen) << " on a screen of " << rectText(room);
        EXPECT_EQ(line->visibleRegion().boundingRect(), line->rect());
    }

    // Where the screen has the room, all of the window shows without scrolling.
    if (screenSize.height() >= 1080) {
        const auto *body = window.findChild<QScrollArea *>(QStringLiteral("body"));
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(body->horizontalScrollBar()->maximum(), 0);
    }
}

TEST(Window, FitsTheScreenAndShowsItCannotListen)
{
    // Each size with the frame the window system gives at once, and with none told yet.
    for (const char *margins : {"true", "false"})
        for (const char *size : {"1920x1080", "1366x768", "1024x600"}) {
            SCOPED_TRACE(std::string(size) + " frame told at once: " + margins);
            const QStringList wh = QString::fromLatin1(size).split(u'x');
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString config = dir.filePath(QStringLiteral("screen.json"));
            QFile f(config);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("{\"screens\": [{\"name\": \"Screen\", \"x\": 0, \"y\": 0, "
                                   "\"width\": %1, \"height\": %2, \"logicalDpi\": 96, "
                                   "\"logicalBaseDpi\": 96, \"dpr\": 1}], "
                                   "\"windowFrameMargins\": %3}")
                        .arg(wh.at(0), wh.at(1), QString::fromLatin1(margins))
                        .toUtf8());
            f.close();
            ChildCase::expectChildPasses(
                QStringLiteral("WindowScreenChild.FitsTheScreenAndShowsItCannotListen"),
                {{QStringLiteral("QT_QPA_PLATFORM"),
                  QStringLiteral("offscreen:configfile=") + config},
                 {QStringLiteral("HORIZEL_TEST_SCREEN"), QString::fromLatin1(size)}});
        }
}

// An immediate TRACK of the Sun below the horizon is refused by the limits and ends its run.
// The reason is what the control point's foot line shows, and keeps showing while the clock
// ticks on; the client heard it before the stop.
TEST(Window, TheReasonARunEndedStaysOnTheStatusLine)
{
    PinnedClock pinned(QDateTime(QDate(2026, 12, 18), QTime(0, 0), QTimeZone::utc()));
    LoadedTelescope t;
    ASSERT_TRUE(t.client);
    ControlPoint::Form1 window(t.cp.core);
    window.show();
    ASSERT_TRUE(frameShown(window));
    Client &client = *t.client;
    client.send(QStringLiteral("LATITUDE:52.5"));
    client.send(QStringLiteral("LONGITUDE:355.25"));

    Telescope::clsRotatorTask sun;
    sun.TaskType = QStringLiteral("TRACK");
    sun.StartType = QStringLiteral("IMMEDIATE");
    sun.StopType = QStringLiteral("DURATION");
    sun.StopVal = Telescope::TaskValue(QStringLiteral("01:00:00"));
    sun.Pnum = 10;
    sun.ObjectName = QStringLiteral("Sun");
    sun.NoWait = true;
    const int from = client.lines.size();
    client.send(Telescope::TaskRecord::format(QStringLiteral("ADDTASK:"), 0, sun));
    const int stopped = client.waitFor(QStringLiteral("RUNNINGTASKS:0"), 10000, from);
    ASSERT_GE(stopped, 0) << client.since(from).join(u'|').toStdString();
    const QStringList refused =
        client.lines.mid(from, stopped - from).filter(QStringLiteral("MSG:Move Error: "));
    ASSERT_EQ(refused.size(), 1) << client.since(from).join(u'|').toStdString();
    EXPECT_TRUE(
        refused.first().startsWith(QStringLiteral("MSG:Move Error:  Elevation out of range -")))
        << refused.first().toStdString();
    const QString reason = refused.first().mid(4);

    ASSERT_TRUE(frameShown(window));
    EXPECT_EQ(shown<QLabel>(window, "LBLS"), reason);
    // Ticks of the clock replace nothing.
    client.settle(2500);
    ASSERT_TRUE(frameShown(window));
    EXPECT_EQ(shown<QLabel>(window, "LBLS"), reason);
    // Something new does.
    client.send(QStringLiteral("STOPTASKS:"));
    ASSERT_GE(
        client.waitFor(QStringLiteral("MSG:No Tasks Running at Control Point."), 5000, stopped), 0);
    ASSERT_TRUE(frameShown(window));
    EXPECT_NE(shown<QLabel>(window, "LBLS"), reason);
}
