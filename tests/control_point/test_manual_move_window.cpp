// The operator's manual moves through the real window: values typed into the real boxes,
// the focus moved on with Tab, the one-second clock ticking on a pinned clock, then the
// menu command. What counts is what reached the driver's device (the fake driver's log).
#include "ControlPointTestSupport.h"

#include "control_point/Form1.h"
#include "platform/Prompter.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimeZone>

using namespace CpTest;

namespace {

const QDateTime kStart(QDate(2026, 3, 10), QTime(5, 0), QTimeZone::utc());

// The window over a control point with a loaded telescope, shown and active so that its
// boxes take the keyboard focus.
struct ManualWindow
{
    ManualWindow() : scope({}, QStringLiteral("Fake_Axis_Driver"), false), window(scope.cp.core)
    {
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    ~ManualWindow() { window.hide(); }

    QLineEdit *box(const char *name) const
    {
        auto *e = window.findChild<QLineEdit *>(QString::fromLatin1(name));
        EXPECT_NE(e, nullptr) << name;
        return e;
    }
    // Types `text` over what the box holds, then moves the focus on with Tab.
    void type(QLineEdit *e, const QString &text)
    {
        e->setFocus(Qt::TabFocusReason);
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Tab);
    }
    // One tick of the one-second clock, and the window's repaint behind it.
    void tick()
    {
        pinned.clock.advanceSecs(1);
        scope.cp.core.Timer1_Timer();
        Platform::waitFor(50);
    }
    // The Manual Move entry as the menu holds it.
    void command(const char *caption)
    {
        for (QAction *a : window.findChildren<QAction *>()) {
            if (a->text() == QLatin1String(caption)) {
                a->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no menu entry " << caption;
    }

    // A message box the window might show is answered, never left open.
    Platform::ScriptedPrompter prompts;
    PinnedClock pinned{kStart};
    LoadedTelescope scope;
    ControlPoint::Form1 window;
};

} // namespace

// Typing AZ, then EL, then choosing AZEL moves to both typed values, although the clock
// refreshed the window while the azimuth box no longer had the focus; the actual position
// shows in its box even while that box holds the focus.
TEST(ManualMoveWindow, TypedValuesReachTheMoveWhateverTheFocus)
{
    ManualWindow w;
    ControlPoint::Core &core = w.scope.cp.core;
    QLineEdit *actualAZ = w.box("txtAZ");
    QLineEdit *az = w.box("txtAZin");
    QLineEdit *el = w.box("txtELin");
    ASSERT_TRUE(actualAZ && az && el);

    // The operator clicked into the actual azimuth box before the antenna reported.
    actualAZ->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(actualAZ->hasFocus());
    w.tick();
    EXPECT_EQ(actualAZ->text(), core.panel().txtAZ);
    EXPECT_FALSE(actualAZ->text().trimmed().isEmpty());

    const qsizetype before = w.scope.fakeLog().size();
    w.type(az, "100");
    EXPECT_FALSE(az->hasFocus());
    w.tick();
    EXPECT_EQ(az->text(), "100");
    w.type(el, "40");
    w.tick();
    EXPECT_EQ(az->text(), "100");
    EXPECT_EQ(el->text(), "40");
    w.command("&AZEL");
    EXPECT_EQ(w.scope.fakeLogSince(before), "StopMoving|GotoAZ 100|GotoEL 40");

    // The antenna's new position shows in the focused actual box at the next tick.
    actualAZ->setFocus(Qt::MouseFocusReason);
    w.tick();
    EXPECT_EQ(actualAZ->text().trimmed(), "100");
    // After the move the boxes show the control point's values again.
    EXPECT_EQ(az->text(), core.panel().txtAZin);
}

// A value outside the limits typed into a box is the value the move checks: refused, and
// nothing of an older value goes out instead.
TEST(ManualMoveWindow, ATypedValueOutsideTheLimitsIsRefused)
{
    ManualWindow w;
    ControlPoint::Core &core = w.scope.cp.core;
    QLineEdit *az = w.box("txtAZin");
    QLineEdit *el = w.box("txtELin");
    ASSERT_TRUE(az && el);
    w.type(az, "123.4");
    w.type(el, "45");
    w.command("&AZEL");
    w.tick();

    qsizetype before = w.scope.fakeLog().size();
    w.type(az, "400");
    w.tick();
    EXPECT_EQ(az->text(), "400");
    w.command("A&Z ONLY");
    EXPECT_EQ(w.scope.fakeLogSince(before), "StopMoving");
    EXPECT_EQ(core.panel().LBLS, "Requested AZ out of range: 400");

    before = w.scope.fakeLog().size();
    w.type(el, "95");
    w.tick();
    w.command("&EL ONLY");
    EXPECT_EQ(w.scope.fakeLogSince(before), "");
    EXPECT_EQ(core.panel().LBLS, "Requested EL out of range: 95");
    EXPECT_TRUE(core.clockRunning());
}

// RA/Dec typed after a stop (whose empty immediate task once carried planet code 0,
// Mercury) is what the antenna is pointed at.
TEST(ManualMoveWindow, RadecPointsAtTheCoordinatesTyped)
{
    ManualWindow w;
    ControlPoint::Core &core = w.scope.cp.core;
    Platform::LateBound &helper = *core.astroHelper();
    helper.let("lat", 52.5);
    helper.let("LNG", 355.25);
    core.cmdStopTasks_Click();
    EXPECT_EQ(core.Tasks.front()->Pnum, -1);

    QLineEdit *ra = w.box("txtRAin");
    QLineEdit *dec = w.box("txtDECLin");
    ASSERT_TRUE(ra && dec);
    // Declination 60 at latitude 52.5 stands above the horizon at any hour.
    w.type(ra, "2.26");
    w.type(dec, "60");
    w.tick();
    const qsizetype before = w.scope.fakeLog().size();
    w.command("&RADEC");
    EXPECT_TRUE(w.prompts.messages().isEmpty()) << w.prompts.messages().join('|').toStdString();

    // Where RA 2.26 h, Dec 60 stands at this instant, as the helper computes for a fixed
    // position.
    helper.let("PlanetNum", -1);
    helper.let("RA", 2.26);
    helper.let("Dec", 60.0);
    helper.call("RADEC2ALTAZnow");
    const double wantAz = helper.get("Az").toDouble();
    const double wantEl = helper.get("Alt").toDouble();
    ASSERT_GT(wantEl, 5);
    const QStringList ops = w.scope.fakeLogSince(before).split('|');
    ASSERT_EQ(ops.size(), 2) << w.scope.fakeLogSince(before).toStdString();
    EXPECT_NEAR(ops[0].mid(7).toDouble(), wantAz, 0.01) << ops[0].toStdString();
    EXPECT_NEAR(ops[1].mid(7).toDouble(), wantEl, 0.01) << ops[1].toStdString();
    EXPECT_EQ(core.panel().txtRAin, "2.26");
    EXPECT_EQ(core.panel().txtDECLin, "60.00");
}

// RA/Dec of a point below the horizon: both axes are checked before either moves, so the
// azimuth does not turn toward a target whose elevation is then refused.
TEST(ManualMoveWindow, RadecBelowTheHorizonMovesNeitherAxis)
{
    ManualWindow w;
    ControlPoint::Core &core = w.scope.cp.core;
    Platform::LateBound &helper = *core.astroHelper();
    helper.let("lat", 52.5);
    helper.let("LNG", 355.25);
    QLineEdit *ra = w.box("txtRAin");
    QLineEdit *dec = w.box("txtDECLin");
    ASSERT_TRUE(ra && dec);
    // Declination -80 never rises at latitude 52.5.
    w.type(ra, "2.26");
    w.type(dec, "-80");
    w.tick();
    const qsizetype before = w.scope.fakeLog().size();
    w.command("&RADEC");
    EXPECT_EQ(w.scope.fakeLogSince(before).toStdString(), "");
    EXPECT_TRUE(core.panel().LBLS.startsWith("Requested EL out of range: -"))
        << core.panel().LBLS.toStdString();
    EXPECT_TRUE(core.clockRunning());
}
