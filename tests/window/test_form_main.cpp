// The main window itself, offscreen: start-up with an empty store, new windows, closing,
// the stored position, the minimum size, keys and the menu bar.
#include "WindowFakes.h"

#include "window/FormMain.h"
#include "window/OpenWindows.h"
#include "window/StartUp.h"

#include "platform/Internet.h"
#include "platform/SettingsStore.h"
#include "platform/UrlOpener.h"
#include "web/FormHorizelNews.h"
#include "web/News.h"
#include "web/WebAddresses.h"

#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <iterator>

using namespace Horizel;

namespace {

QString positionSetting(const char *key)
{
    return Platform::GetSetting(StartUp::kApp, StartUp::kStartUpPosition, QString::fromLatin1(key));
}

class WindowFormMainTest : public WindowTest
{
protected:
    // Most tests end with windows still open. They are closed here first, while what the base
    // fixture set up is still in place; the base TearDown runs after that.
    void TearDown() override
    {
        closeTopLevelWindows();
        WindowTest::TearDown();
    }
    // Lets pending deletions and events run.
    static void settle()
    {
        // processEvents() alone does not carry out deleteLater() when called outside a running
        // event loop, so those deletions are sent by name. A deletion or a handled event can post
        // more of either, hence more than one round.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
};

// Keeps the order of OpenWindows::tags(), so the first window opened comes first. Windows of other
// kinds, such as one tagged "About", are left out, so the counts below are of main windows.
QStringList mainTags()
{
    QStringList tags;
    for (const QString &t : OpenWindows::tags()) {
        if (t.startsWith(QStringLiteral("main_")))
            tags.append(t);
    }
    return tags;
}

} // namespace

// The two starts share one settings store: the first leaves its mark there, and the second is
// expected to find it and ask nothing.
TEST_F(WindowFormMainTest, FirstStartAsksThenShowsTheWindowAndASecondStartDoesNot)
{
    Horizel::FormMain *w = Horizel::FormMain::open();
    // An assertion, not an expectation, because asked[0] is read next and must exist.
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_TRUE(prompts.asked[0].text.startsWith(
        QStringLiteral("Please select a Latitude, Longitude, and Time Zone")));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Horizel     1.0.0"));
    EXPECT_EQ(w->property("Tag").toString(), StartUp::kFirstMainTag);
    EXPECT_EQ(OpenWindows::tags(), QStringList({StartUp::kFirstMainTag}))
        << "the splash has closed";
    // First use keeps the designed size (13230 x 6195 twips).
    EXPECT_EQ(w->frameGeometry().width(),
              static_cast<int>(StartUp::kDesignedRect.width / Horizel::FormMain::twipsPerPixelX()));
    w->close();
    settle();

    // Stands for ending the program: state held in memory starts afresh, while the stored settings
    // remain. The old window has to be closed and deleted before this.
    resetProcessState();
    // Without this the question from the first start would still be listed and the check below
    // would fail.
    prompts.asked.clear();
    Horizel::FormMain *again = Horizel::FormMain::open();
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(again->property("Tag").toString(), StartUp::kFirstMainTag);
}

TEST_F(WindowFormMainTest, ClockRunsInTheShownWindow)
{
    Horizel::FormMain *w = Horizel::FormMain::open();
    EXPECT_TRUE(w->core().Timer1.isActive());
    clock.advanceSecs(1);
    // The tick is called directly after moving the test clock, so the test neither waits for a
    // real second nor depends on when the timer fires.
    w->core().Timer1_Timer();
    auto *lmst = qobject_cast<QLabel *>(w->control(QStringLiteral("LBLlmst")));
    ASSERT_NE(lmst, nullptr);
    // The core writes its readouts into its own controls record, and the window copies them onto
    // the widgets. Equal texts show that the tick went through both steps; the next check rules
    // out two empty strings.
    EXPECT_EQ(lmst->text(), w->core().controls.LBLlmst);
    EXPECT_FALSE(lmst->text().isEmpty());
    auto *ref = qobject_cast<QLabel *>(w->control(QStringLiteral("LBLREF")));
    EXPECT_EQ(ref->text(), QStringLiteral("Reference - Beam"));
}

TEST_F(WindowFormMainTest, NewWindowGetsAUniqueTagAndClosingTheFirstClosesAll)
{
    Horizel::FormMain *first = Horizel::FormMain::open();
    // The answer is queued before the click, because a message raised while the new window opens
    // needs its reply ready. Each new window needs an answer of its own.
    prompts.answer(Platform::MsgResult::Ok);
    first->core().MnuNewWindow_Click();
    prompts.answer(Platform::MsgResult::Ok);
    first->core().MnuNewWindow_Click();
    QStringList tags = mainTags();
    ASSERT_EQ(tags.size(), 3);
    EXPECT_EQ(tags[0], StartUp::kFirstMainTag);
    // The later tags are not fixed text. What counts is that they differ from each other, differ
    // from the first window's tag, and keep the "main_" prefix that mainTags() looks for.
    EXPECT_NE(tags[1], tags[2]);
    for (int i = 1; i < 3; ++i) {
        EXPECT_TRUE(tags[i].startsWith(QStringLiteral("main_")));
        EXPECT_NE(tags[i], StartUp::kFirstMainTag);
    }
    // The first window is the one that takes the others with it; closing a later one, as the next
    // test shows, leaves the rest alone.
    first->close();
    settle();
    EXPECT_TRUE(OpenWindows::list().isEmpty());
}

TEST_F(WindowFormMainTest, ClosingALaterWindowLeavesTheFirstOpen)
{
    Horizel::FormMain *first = Horizel::FormMain::open();
    prompts.answer(Platform::MsgResult::Ok);
    first->core().MnuNewWindow_Click();
    ASSERT_EQ(mainTags().size(), 2);
    // The list is in opening order, so its last entry is the window just added.
    QWidget *second = OpenWindows::list().last();
    second->close();
    settle();
    EXPECT_EQ(mainTags(), QStringList({StartUp::kFirstMainTag}));
    EXPECT_TRUE(first->isVisible());
}

TEST_F(WindowFormMainTest, ExitClosesTheWindow)
{
    Horizel::FormMain *w = Horizel::FormMain::open();
    // The guard turns null when the window is destroyed, which tells deletion from mere hiding.
    // The plain pointer would dangle by then and could not be tested.
    QPointer<Horizel::FormMain> guard(w);
    w->menuItem(QStringLiteral("mnuExit"))->trigger();
    settle();
    EXPECT_TRUE(guard.isNull());
}

TEST_F(WindowFormMainTest, PositionStoredAtCloseOnlyForASensibleWindow)
{
    Horizel::FormMain *w = Horizel::FormMain::open();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Big enough to count as sensible, yet inside the screen. On an 800 x 600 screen this is 700 x
    // 400 at (50, 40), and right() is 50 + 700 - 1 = 749, still below 800.
    const QRect place(50, 40, std::max(700, screen.width() / 2),
                      std::max(400, screen.height() / 2));
    ASSERT_LT(place.right(), screen.width()) << "the test needs a screen of at least 760 x 450";
    ASSERT_LT(place.bottom(), screen.height());
    w->move(place.topLeft());
    // resize() sets the client area without the frame, so the frame's extent is taken off first.
    // With a frame adding 2 x 26, a 700 x 400 place needs a client area of 698 x 374.
    w->resize(place.size() - (w->frameGeometry().size() - w->geometry().size()));
    ASSERT_EQ(w->frameGeometry(), place);
    w->close();
    settle();
    const double tx = Horizel::FormMain::twipsPerPixelX();
    const double ty = Horizel::FormMain::twipsPerPixelY();
    // The outer frame is stored, in whole twips. At 15 twips to the pixel, left 50 becomes 750,
    // top 40 becomes 600 and a width of 700 becomes 10500.
    EXPECT_EQ(positionSetting("Left").toDouble(), std::round(50 * tx));
    EXPECT_EQ(positionSetting("Top").toDouble(), std::round(40 * ty));
    EXPECT_EQ(positionSetting("Width").toDouble(), std::round(place.width() * tx));
    EXPECT_EQ(positionSetting("Height").toDouble(), std::round(place.height() * ty));

    // The stored position is where the next window opens.
    resetProcessState();
    Horizel::FormMain *again = Horizel::FormMain::open();
    EXPECT_EQ(again->frameGeometry(), place);
    // A window reaching past the right edge of the screen is not stored.
    again->move(screen.width() - 100, 40);
    again->close();
    settle();
    // The store still holds the value from the first close. Had the second close been stored on an
    // 800 pixel screen, Left would be 700 pixels, not 50.
    EXPECT_EQ(positionSetting("Left").toDouble(), std::round(50 * tx));
}

// A window manager frames a window only some time after it is shown, so the frame is not
// known when the stored size is applied: the window still comes back with the size it
// had, restart after restart, and does not grow by its frame.
TEST_F(WindowFormMainTest, TheSizeIsKeptAcrossRestartsWhenTheFrameComesLate)
{
    // Marks the program as used before. Otherwise the start would take the first-use path, which
    // asks for the place and keeps the designed size.
    Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("FirstUse"),
                          QStringLiteral("False"));
    // The window manager: a title bar of 25 pixels and borders of 1 pixel, on a window
    // once it has framed it.
    QSet<const QWidget *> framed;
    // Stands in for the window system's frame report. The margins are left, top, right and bottom,
    // so a framed window is 2 pixels wider and 26 higher than its client area. The set is captured
    // by reference and must outlive the probe.
    Horizel::FormMain::setFrameProbe([&framed](const QWidget &w) {
        return framed.contains(&w) ? QMargins(1, 25, 1, 1) : QMargins();
    });
    struct ProbeReset
    {
        // Removes the probe even when an assertion leaves the test early. As this object is
        // declared after the set, it is destroyed before it, so no later window calls a probe that
        // refers to a dead set.
        ~ProbeReset() { Horizel::FormMain::setFrameProbe({}); }
    } probeReset;
    // Framing moves the window's client area, which the window system reports.
    const auto frame = [&framed](Horizel::FormMain *w) {
        // The window goes into the set before the event is sent, so that the probe already gives
        // the new margins when the window handles the move.
        framed.insert(w);
        // Old and new position are the same: the event only tells the window that something about
        // its placing changed. sendEvent() delivers it at once, so the frame is taken into account
        // when this returns.
        QMoveEvent moved(w->pos(), w->pos());
        QCoreApplication::sendEvent(w, &moved);
    };

    Horizel::FormMain *w = Horizel::FormMain::open();
    frame(w);
    const QSize size(700, 420);
    w->move(20, 20);
    // The frame's 2 x 26 is taken off by hand: a client area of 698 x 394 makes an outer size of
    // 700 x 420.
    w->resize(size.width() - 2, size.height() - 26);
    ASSERT_EQ(w->outerSize(), size);
    // Repeating shows an error that adds up. If the stored outer size were applied as the client
    // size, the first restart would give 702 x 446, and each further one would add another 2 x 26.
    for (int restart = 1; restart <= 3; ++restart) {
        w->close();
        settle();
        // The set holds bare addresses. A new window may be created where a deleted one was, and
        // would then count as framed from the start, which is not the case under test.
        framed.clear();
        resetProcessState();
        w = Horizel::FormMain::open();
        frame(w);
        EXPECT_EQ(w->outerSize(), size) << "restart " << restart;
    }
    w->close();
    settle();
    // What is stored is the outer size of 700 x 420, not the 698 x 394 client area. At 15 twips to
    // the pixel that is 10500 x 6300.
    EXPECT_EQ(positionSetting("Width").toDouble(),
              std::round(size.width() * Horizel::FormMain::twipsPerPixelX()));
    EXPECT_EQ(positionSetting("Height").toDouble(),
              std::round(size.height() * Horizel::FormMain::twipsPerPixelY()));
}

TEST_F(WindowFormMainTest, NoStoredPositionOpensAtTheTopHalfTheScreenCentred)
{
    Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("FirstUse"),
                          QStringLiteral("False"));
    Horizel::FormMain *w = Horizel::FormMain::open();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect g = w->frameGeometry();
    EXPECT_EQ(g.top(), 0);
    // Half the screen, but not below the minimum of 640 x 333. On 1920 x 1080 that is 960 x 540;
    // on 800 x 600 both minimums apply. One pixel of slack allows for rounding between pixels and
    // twips.
    EXPECT_NEAR(g.width(), std::max(640, screen.width() / 2), 1);
    EXPECT_NEAR(g.height(), std::max(333, screen.height() / 2), 1);
    // The left edge follows from half the screen's width, not from the window's actual width: 960
    // - 480 = 480 on a 1920 pixel screen, and 200 on an 800 pixel one even though the window is
    // then 640 wide.
    EXPECT_NEAR(g.left(), screen.width() / 2 - screen.width() / 4, 1);
}

TEST_F(WindowFormMainTest, AStoredPositionOffEveryScreenOpensWhereTheTitleBarIsReachable)
{
    Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("FirstUse"),
                          QStringLiteral("False"));
    // Three ways for the value to be unusable: far off to the left, a number whose pixel value
    // does not fit an int (9e12 / 15 is 6e11), and text that is no number at all.
    for (const char *left : {"-900000", "9e12", "junk-but-keep-going"}) {
        // Written anew in each round, since closing the previous window may have stored a position
        // of its own.
        Platform::SaveSetting(StartUp::kApp, StartUp::kStartUpPosition, QStringLiteral("Left"),
                              QString::fromLatin1(left));
        Platform::SaveSetting(StartUp::kApp, StartUp::kStartUpPosition, QStringLiteral("Top"),
                              QStringLiteral("-50000"));
        resetProcessState();
        Horizel::FormMain *w = Horizel::FormMain::open();
        // The available area leaves out panels and docks, so a title bar lying beneath one does
        // not count as reachable.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect g = w->frameGeometry();
        EXPECT_GE(g.top(), screen.top()) << left;
        EXPECT_LT(g.top() + 20, screen.bottom()) << left;
        // A strip 20 pixels high stands for the title bar. The part of it on the screen must be at
        // least 100 pixels wide, or the whole width of a narrower window; with no overlap the
        // intersection has width 0 and the check fails.
        const QRect title = QRect(g.left(), g.top(), g.width(), 20).intersected(screen);
        EXPECT_GE(title.width(), std::min(100, g.width())) << left;
        w->close();
        settle();
    }
}

TEST_F(WindowFormMainTest, ShrinkingBelowTheMinimumSnapsBack)
{
    Horizel::FormMain *w = Horizel::FormMain::open();
    w->resize(300, 200);
    // Gives the window the chance to handle the resize and put its minimum size back before it is
    // measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(w->frameGeometry().width(), 640);
    EXPECT_EQ(w->frameGeometry().height(), 333);
    QWidget *pic1 = w->control(QStringLiteral("Pic1"));
    // The map follows the corrected size, not the requested 300 x 200: 640 - 30 = 610 wide and 333
    // - 140 = 193 high.
    EXPECT_EQ(pic1->width(), 640 - 30);
    EXPECT_EQ(pic1->geometry().top(), 33);
    EXPECT_EQ(pic1->height(), 333 - (30 + 110));
}

TEST_F(WindowFormMainTest, TelescopePanelMakesRoomAboveTheMap)
{
    Horizel::FormMain *w = Horizel::FormMain::open();
    w->resize(1000, 700);
    QCoreApplication::processEvents();
    w->menuItem(QStringLiteral("mnuShowTelescopePanel"))->trigger();
    QWidget *frame = w->control(QStringLiteral("FrameRot"));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(w->menuItem(QStringLiteral("mnuShowTelescopePanel"))->isChecked());
    EXPECT_EQ(frame->height(), 43) << "the list is hidden at start";
    // The map starts below the panel: 24 above it, 43 for the panel and a gap of 4 put its top at
    // 71.
    EXPECT_EQ(w->control(QStringLiteral("Pic1"))->geometry().top(), 24 + 43 + 4);
    // The button works as a switch. The list is hidden at this point, so the click shows it and
    // the panel grows by 60, from 43 to 103.
    w->core().cmdHideTaskList_Click();
    EXPECT_EQ(frame->height(), 60 + 43);
}

TEST_F(WindowFormMainTest, KeysReachTheWindowFromItsControls)
{
    Horizel::FormMain *w = Horizel::FormMain::open();
    w->activateWindow();
    QWidget *pic1 = w->control(QStringLiteral("Pic1"));
    // The keys are sent to the map and not to the window, so the checks below hold only if the
    // window also gets keys pressed in its child controls.
    pic1->setFocus();
    // activateWindow() is just a request to the window system, which may not grant it offscreen.
    // This sets the active window inside Qt directly.
    QApplication::setActiveWindow(w);
    w->core().views().Views[1].RA1 = 3.0;
    QTest::keyClick(pic1, Qt::Key_F3);
    EXPECT_EQ(w->core().views().CurrentView, 1);
    QTest::keyClick(pic1, Qt::Key_F2);
    EXPECT_EQ(w->core().views().CurrentView, 0);
    QTest::keyClick(pic1, Qt::Key_Escape);
    // No task is running here, so the flag itself is checked: Escape asks for a stop and leaves it
    // to running work to notice.
    EXPECT_TRUE(w->core().state.AbortRequested);
}

TEST_F(WindowFormMainTest, MenuBarHasThePartsCaptionsAndLaterCommandsAreDisabled)
{
    Horizel::FormMain *w = Horizel::FormMain::open();
    QStringList top;
    for (QAction *a : w->menuBar()->actions())
        top.append(a->text());
    // The whole list is compared, so the order of the menus is checked along with their captions.
    EXPECT_EQ(top, QStringList(
                       {"&File", "&View", "&Options", "&Tools", "Tele&scope", "Window", "&Help"}));
    struct Item
    {
        const char *name;
        const char *caption;
        bool enabled;
    };
    const Item items[] = {
        {"MnuNewWindow", "New Window", true},
        {"mnuExit", "E&xit", true},
        {"mnuUpdateInterval", "&Update Interval", true},
        {"mnuAdjustAspect", "Adjust Aspect", true},
        {"mnuAbout", "&About", true},
        {"mnuShowTelescopePanel", "Show Telescope &Panel", true},
        {"mnuSaveView", "Save &View", false},
        {"mnuFindObject", "&Find Object", false},
        {"mnuShowBeam", "Show &Beam  (F6)", true},
        {"mnuCenterOnMeridian", "&Center on Meridian", true},
        {"mnuShowEphem", "Show JPL Ephemeris Track", false},
        {"mnuTrackingTable", "&Tracking Table", false},
        {"mnuLoadDefaults", "&Load Settings", true},
        {"mnuSaveSettings", "&Save Settings", true},
        {"mnuColors", "Colors", false},
        {"mnuBeamCharacteristics", "&Beam Characteristics", false},
    };
    for (const Item &i : items) {
        QAction *a = w->menuItem(QString::fromLatin1(i.name));
        // A missing action ends the test here, since the next lines use the pointer. A wrong
        // caption or state is only recorded, so one run reports all of those.
        ASSERT_NE(a, nullptr) << i.name;
        EXPECT_EQ(a->text(), QString::fromLatin1(i.caption)) << i.name;
        EXPECT_EQ(a->isEnabled(), i.enabled) << i.name;
    }
    QAction *realTime = w->menuItem(QStringLiteral("mnuRealTime"));
    EXPECT_EQ(realTime->text(), QStringLiteral("&RealTime  (F7)"));
    // The action is kept out of sight but still carries the state: it starts checked, and F7
    // changes its check mark.
    EXPECT_FALSE(realTime->isVisible());
    EXPECT_TRUE(realTime->isChecked());
}

TEST_F(WindowFormMainTest, F7SwitchesBetweenRealAndFixedTime)
{
    Horizel::FormMain *w = Horizel::FormMain::open();
    QApplication::setActiveWindow(w);
    w->control(QStringLiteral("Pic1"))->setFocus();
    QTest::keyClick(w->control(QStringLiteral("Pic1")), Qt::Key_F7);
    EXPECT_FALSE(SkyMap::sharedState().RealTimeMode);
    EXPECT_FALSE(w->menuItem(QStringLiteral("mnuRealTime"))->isChecked());
    // The update button belongs to fixed time, when the clock no longer moves the sky by itself.
    EXPECT_TRUE(w->control(QStringLiteral("cmdUpdateSkyTime"))->isVisible());
    QTest::keyClick(w->control(QStringLiteral("Pic1")), Qt::Key_F7);
    // The mode is shared between windows, so the second press also puts it back to what it was
    // before the test.
    EXPECT_TRUE(SkyMap::sharedState().RealTimeMode);
}

TEST_F(WindowFormMainTest, AboutFromTheMenuOpensAnotherWindowEachTime)
{
    Horizel::FormMain *w = Horizel::FormMain::open();
    w->menuItem(QStringLiteral("mnuAbout"))->trigger();
    w->menuItem(QStringLiteral("mnuAbout"))->trigger();
    // Unlike main windows, which get a tag each, both About windows carry the same one, so the tag
    // is counted.
    EXPECT_EQ(OpenWindows::tags().count(QStringLiteral("About")), 2);
}

// A window on the given services, shown as open() shows it, without making them the
// services of every later window.
Horizel::FormMain *openOn(const WindowServicesFactory &factory)
{
    auto *w = new Horizel::FormMain(factory);
    // The order matters: Form_Load() fills the core's state, applyControls() copies it onto the
    // widgets, and only then is the window shown, so that it appears with its values in place.
    w->core().Form_Load();
    w->applyControls();
    w->show();
    return w;
}

TEST_F(WindowFormMainTest, HelpMenuChecksForNewsOnRequestAndOpensTheOnlineHelp)
{
    // Notes the requested addresses in place of a real browser, so that they can be compared
    // afterwards.
    Platform::RecordingUrlOpener opener;
    Fakes fakes;
    Horizel::FormMain *w = openOn(fakes.factory());
    QMenu *help = w->findChild<QMenu *>(QStringLiteral("mnuHelp"));
    ASSERT_NE(help, nullptr);
    struct Item
    {
        const char *name;
        const char *caption;
    };
    for (const Item &i : {Item{"mnuCheckForUpdates", "Check for Updates"},
                          Item{"mnuOnlineHelp", "&Online Help"}, Item{"mnuAbout", "&About"}}) {
        QAction *a = w->menuItem(QString::fromLatin1(i.name));
        ASSERT_NE(a, nullptr) << i.name;
        EXPECT_EQ(a->text().toStdString(), i.caption) << i.name;
        EXPECT_TRUE(a->isEnabled()) << i.name;
        EXPECT_TRUE(help->actions().contains(a)) << i.name << " is in the Help menu";
    }

    // The user's check: the news check in its asked-for mode, never the automatic one.
    w->menuItem(QStringLiteral("mnuCheckForUpdates"))->trigger();
    // The digit in the log is the mode the check was called with. Counting both forms shows that
    // one click led to one asked-for check and to no automatic one.
    EXPECT_EQ(fakes.calls.count("CheckForNews 1"), 1) << fakes.calls.log.join(u',').toStdString();
    EXPECT_EQ(fakes.calls.count("CheckForNews 0"), 0);

    w->menuItem(QStringLiteral("mnuOnlineHelp"))->trigger();
    ASSERT_EQ(opener.requested.size(), 1);
    EXPECT_EQ(opener.requested[0], Web::OnlineHelpAddress());
    EXPECT_EQ(opener.requested[0].scheme().toStdString(), "http");
    EXPECT_EQ(opener.requested[0].path().toStdString(), "/horizel/help/horizel_help.htm");
    // Deleted by hand while the local fakes and the opener still exist. Left to TearDown(), the
    // window would outlive the services it was built on.
    delete w;
}

TEST_F(WindowFormMainTest, CheckForUpdatesOfflineShowsTheLocalCopyAndKeepsTheSeenDate)
{
    // The window's own news service; offline, so the check never reaches the web.
    Platform::setOnlineOverride(false);
    // The version named here is below the 1.0.0 in the window's title, so the news announces no
    // newer program.
    const QByteArray news = "Horizel News 2026-11-30\r\nNew pulsar list.\r\n"
                            "Latest Horizel version: 0.0.1\r\n";
    {
        // The inner block closes the file, and so writes out its contents, before the check reads
        // it.
        QFile file(Web::NewsFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(news);
    }
    // Keeps the automatic check from running, so that a news window found below can only come from
    // the menu command.
    Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("AutoNews"),
                          QStringLiteral("False"));
    Horizel::FormMain *w = openOn([](FormMainCore &) { return WindowServices{}; });
    w->menuItem(QStringLiteral("mnuCheckForUpdates"))->trigger();
    FormHorizelNews *shown = FormHorizelNews::existing();
    // Lifted before the first assertion, which could leave the test early and keep later tests
    // offline.
    Platform::setOnlineOverride(std::nullopt);
    ASSERT_NE(shown, nullptr) << "the user's check shows the local copy";
    EXPECT_EQ(shown->windowTitle().toStdString(), "Horizel News - Local Disk Version");
    EXPECT_TRUE(shown->newsText().startsWith(QString::fromLatin1(news)));
    // "unset" is the default handed back when nothing is stored under that name, so reading it
    // shows that no date was written.
    EXPECT_EQ(Platform::GetSetting(StartUp::kApp, StartUp::kSettings,
                                   QStringLiteral("LastNewsDate"), QStringLiteral("unset"))
                  .toStdString(),
              "unset")
        << "only the automatic check marks a news date as seen";
    delete shown;
}

TEST_F(WindowFormMainTest, OptionCommandsReachTheReadouts)
{
    Horizel::FormMain *w = Horizel::FormMain::open();
    EXPECT_TRUE(w->menuItem(QStringLiteral("mnuCenterOnMeridian"))->isChecked());
    QAction *hms = w->menuItem(QStringLiteral("mnuRADEChhmmss"));
    EXPECT_FALSE(hms->isChecked());
    clock.advanceSecs(1);
    w->core().Timer1_Timer();
    // The colon tells the two formats apart: it is absent in the plain readout and present once
    // hhmmss is chosen. The readout is rebuilt by a tick, so each check comes after one.
    EXPECT_FALSE(w->core().controls.LBLRA.contains(QLatin1Char(':')));
    hms->trigger();
    EXPECT_TRUE(hms->isChecked());
    EXPECT_TRUE(w->core().state.settings.ShowRADEChhmmss);
    clock.advanceSecs(1);
    w->core().Timer1_Timer();
    EXPECT_TRUE(w->core().controls.LBLRA.contains(QLatin1Char(':')))
        << w->core().controls.LBLRA.toStdString();
    w->menuItem(QStringLiteral("mnuTransitsAt"))->trigger();
    EXPECT_TRUE(w->core().state.settings.TransitsAt);
    auto *caption = qobject_cast<QLabel *>(w->control(QStringLiteral("Label1_5")));
    // The command changes the caption along with the setting, so the label tells the user which of
    // the two transit readouts is shown.
    EXPECT_EQ(caption->text(), QStringLiteral("Transits At"));
}

TEST_F(WindowFormMainTest, ObserverLabelOffersTheWebMapOfTheViewsPlace)
{
    Platform::RecordingUrlOpener opener;
    Horizel::FormMain *w = Horizel::FormMain::open();
    // The place is set on the current view itself, so the latitude found in the address must come
    // from that view and not from the stored settings.
    w->core().views().current().Latitude = 38.4;
    w->core().views().current().Longitude = 79.8;
    QWidget *label = w->control(QStringLiteral("LBLObserver"));
    QTest::mouseClick(label, Qt::LeftButton);
    auto *menu = w->findChild<QMenu *>(QStringLiteral("mnuPopLocation"));
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isVisible()) << "only the right button opens it";
    // A press without a release is enough to open the menu, so it is checked while the button is
    // still down.
    QTest::mousePress(label, Qt::RightButton);
    EXPECT_TRUE(menu->isVisible());
    QAction *map = w->menuItem(QStringLiteral("mnuGoogleMap"));
    EXPECT_EQ(map->text(), QStringLiteral("Google Map"));
    menu->hide();
    // Let go of the button, so later cases start with no button held.
    QTest::mouseRelease(label, Qt::RightButton);
    // The action works without its menu being open, so it can be triggered after the menu was
    // hidden.
    map->trigger();
    ASSERT_EQ(opener.requested.size(), 1);
    EXPECT_TRUE(opener.requested[0].toString().contains(QStringLiteral("38.4")))
        << opener.requested[0].toString().toStdString();
}

TEST_F(WindowFormMainTest, AClickOnTheSliderGrooveReachesTheLayoutAndStays)
{
    Horizel::FormMain *w = Horizel::FormMain::open();
    w->resize(1000, 700);
    QCoreApplication::processEvents();
    prompts.answer(Platform::MsgResult::Ok);
    // Sends F12 straight to the core, which brings up the slider. The Ok queued before it answers
    // the message shown with it.
    w->core().Form_KeyDown(FormMainCore::vbKeyF12);
    auto *slider = qobject_cast<QSlider *>(w->control(QStringLiteral("Slider1")));
    ASSERT_NE(slider, nullptr);
    ASSERT_TRUE(slider->isVisible());
    const int before = slider->value();
    ASSERT_EQ(before, w->core().controls.Slider1Value);

    // A click near one end of the groove, away from the handle.
    const int x = before < 30 ? slider->width() - 3 : 3;
    // The end is chosen to be far from the handle: a value of 20 gives a click 3 pixels from the
    // right end, and 45 one 3 pixels from the left. The value therefore has to change.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(x, slider->height() / 2));
    const int after = slider->value();
    ASSERT_NE(after, before) << "the click moved the slider";
    EXPECT_EQ(Platform::GetSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("AspectY")),
              QString::number(after));
    EXPECT_EQ(w->core().controls.Slider1Value, after);
    const int windowHeight = w->frameGeometry().height();
    // The slider's value is part of the space kept free around the map. In a window 700 high, a
    // value of 60 leaves 700 - 170 = 530.
    EXPECT_EQ(w->control(QStringLiteral("Pic1"))->height(), windowHeight - (after + 110));

    // The next clock tick copies the window's state onto its controls and leaves the
    // slider where it is.
    clock.advanceSecs(1);
    w->core().Timer1_Timer();
    EXPECT_EQ(slider->value(), after);

    // A value the user has not yet released on stays on the slider through the ticks,
    // and reaches neither the layout nor the store.
    slider->setValue(after == 60 ? 10 : 60);
    // Read back instead of assumed, because a slider limits a value to its own range.
    const int unreleased = slider->value();
    clock.advanceSecs(1);
    w->core().Timer1_Timer();
    EXPECT_EQ(slider->value(), unreleased);
    EXPECT_EQ(w->core().controls.Slider1Value, after);
    EXPECT_EQ(Platform::GetSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("AspectY")),
              QString::number(after));
}

namespace {

// Message boxes that take the focus as a real modal box does, and leave none behind.
class FocusTakingPrompter : public Platform::ScriptedPrompter
{
public:
    Platform::MsgResult message(const QString &text, Platform::MsgButtons buttons,
                                Platform::MsgIcon icon, const QString &title) override
    {
        // The focus goes before the message is recorded, in the middle of handling the key. That
        // is when a single press could come to be handled twice.
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        return ScriptedPrompter::message(text, buttons, icon, title);
    }
};

} // namespace

TEST_F(WindowFormMainTest, F12AndAdjustAspectShowTheirMessageOnce)
{
    Horizel::FormMain *w = Horizel::FormMain::open();
    w->resize(1000, 700);
    w->activateWindow();
    QApplication::setActiveWindow(w);
    QWidget *pic1 = w->control(QStringLiteral("Pic1"));
    pic1->setFocus();
    FocusTakingPrompter boxes;
    QTest::keyClick(pic1, Qt::Key_F12);
    EXPECT_EQ(boxes.messages().size(), 1) << boxes.messages().join(u'|').toStdString();
    EXPECT_TRUE(w->control(QStringLiteral("Slider1"))->isVisible());
    // Lets anything still pending from the first press arrive now. If it raised another message,
    // the count of 2 below would be exceeded.
    QCoreApplication::processEvents();

    // A second press, with the focus back on the map, is a key of its own.
    pic1->setFocus();
    QTest::keyClick(pic1, Qt::Key_F12);
    EXPECT_EQ(boxes.messages().size(), 2);

    w->menuItem(QStringLiteral("mnuAdjustAspect"))->trigger();
    ASSERT_EQ(boxes.messages().size(), 3);
    EXPECT_TRUE(boxes.messages().last().startsWith(QStringLiteral(" F12 also allows")));
}

TEST_F(WindowFormMainTest, AWindowClosedWhileTheFirstClosesTheOthersIsPassedOver)
{
    Horizel::FormMain *first = Horizel::FormMain::open();
    prompts.answer(Platform::MsgResult::Ok);
    first->core().MnuNewWindow_Click();
    prompts.answer(Platform::MsgResult::Ok);
    first->core().MnuNewWindow_Click();
    const QList<QWidget *> open = OpenWindows::list();
    ASSERT_EQ(open.size(), 3);
    auto *second = qobject_cast<Horizel::FormMain *>(open[1]);
    auto *third = qobject_cast<Horizel::FormMain *>(open[2]);
    ASSERT_TRUE(second && third);
    QPointer<QWidget> secondGuard(second);

    // The last window is closed first and waits for its tasks to stop; meanwhile the
    // user closes the second one, which goes away before the first reaches it.
    third->core().state.StoppingTasks = true;
    QTimer seconds;
    seconds.setInterval(2);
    QObject::connect(&seconds, &QTimer::timeout, [&] {
        // The guard is tested first because the timer goes on firing after the second window is
        // deleted, and a window already closed need not be closed again.
        if (secondGuard && secondGuard->isVisible())
            secondGuard->close();
        // A wait counted in seconds on the test clock passes quickly this way: one second goes by
        // for each 2 ms tick.
        clock.advanceSecs(1);
    });
    seconds.start();
    // The call comes back after the other windows have been dealt with. The timer fires inside it,
    // so the second window vanishes while the first may still have it in its list.
    first->close();
    seconds.stop();
    settle();
    EXPECT_TRUE(secondGuard.isNull());
    EXPECT_TRUE(OpenWindows::list().isEmpty());
}

TEST_F(WindowFormMainTest, PickerTimeAndReadoutCaptionsFitTheirPlaces)
{
    Horizel::FormMain *w = openOn([](FormMainCore &) { return WindowServices{}; });
    clock.advanceSecs(1);
    w->core().Timer1_Timer();
    // Run after the tick, so that the positions measured below belong to the texts now shown.
    w->layoutPass();

    // The picker's whole date and time fits the text area left of its arrows.
    auto *pick = qobject_cast<QDateTimeEdit *>(w->control(QStringLiteral("DTPick")));
    ASSERT_NE(pick, nullptr);
    auto *text = pick->findChild<QLineEdit *>();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(pick->text().size(), 21) << pick->text().toStdString();
    // QLineEdit keeps 2 pixels free on each side of its text.
    EXPECT_LE(text->fontMetrics().horizontalAdvance(pick->text()) + 4, text->contentsRect().width())
        << "picker " << pick->width() << " px, text area " << text->contentsRect().width();
    EXPECT_GE(pick->width(), pick->sizeHint().width());
    // The tool row still runs left to right without overlapping.
    const char *row[] = {
        "DTPick",       "cmdUpdateSkyTime", "cmdTime",     "cmdLocal",     "cmdConnectToScope",
        "cmdTelescope", "cmdStopTracking",  "cmdUndo",     "cmdResetView", "cmdManualView",
        "cmdBeamChar",  "cmdListScreen",    "cmdBeamList", "LBLObserver"};
    for (size_t i = 1; i < std::size(row); ++i) {
        const QRect before = w->control(QString::fromLatin1(row[i - 1]))->geometry();
        const QRect after = w->control(QString::fromLatin1(row[i]))->geometry();
        // The update button, placed 7 pixels right of the picker, overlaps the time
        // button by 2 pixels in the designed layout already.
        const int designedOverlap = QLatin1String(row[i]) == QLatin1String("cmdTime") ? 2 : 0;
        // right() is the last pixel inside the rectangle, so neighbours may touch but not share a
        // pixel. With the allowance of 2, a button ending at pixel 200 may be followed by one
        // starting at 199.
        EXPECT_LT(before.right() - designedOverlap, after.left())
            << row[i - 1] << " runs into " << row[i];
    }

    // Each readout caption fits its column, and no column runs into the next.
    auto checkCaptions = [w] {
        QList<QLabel *> captions;
        for (int i = 0; i < 10; ++i) {
            auto *caption = qobject_cast<QLabel *>(w->control(QStringLiteral("Label1_%1").arg(i)));
            // An assertion inside a lambda leaves just the lambda, so the test itself goes on with
            // the checks after the call.
            ASSERT_NE(caption, nullptr) << i;
            EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->text()), caption->width())
                << '"' << caption->text().toStdString() << "\" is cut off";
            captions.append(caption);
        }
        // The numbers in the names need not follow the order on the screen, so the captions are
        // sorted by position before neighbours are compared.
        std::sort(captions.begin(), captions.end(),
                  [](QLabel *a, QLabel *b) { return a->x() < b->x(); });
        for (qsizetype i = 1; i < captions.size(); ++i)
            EXPECT_LT(captions[i - 1]->geometry().right(), captions[i]->x())
                << captions[i - 1]->text().toStdString() << " runs into "
                << captions[i]->text().toStdString();
    };
    checkCaptions();
    EXPECT_EQ(qobject_cast<QLabel *>(w->control(QStringLiteral("Label1_1")))->text().toStdString(),
              "Declination");
    // The transit column's other captions fit as well.
    w->menuItem(QStringLiteral("mnuTransitsAt"))->trigger();
    checkCaptions();
    w->menuItem(QStringLiteral("mnuTransitsIn"))->trigger();
    checkCaptions();
    // Every value sits under its caption, as wide as it.
    for (const char *value : {"LBLRA", "LBLDEC", "LBLAlt", "LBLAZ", "LBLlmst"}) {
        const QRect v = w->control(QString::fromLatin1(value))->geometry();
        bool under = false;
        for (int i = 0; i < 10; ++i) {
            const QRect c = w->control(QStringLiteral("Label1_%1").arg(i))->geometry();
            // Any caption with the same left edge and width will do, so the test does not fix
            // which caption belongs to which value.
            under = under || (c.left() == v.left() && c.width() == v.width());
        }
        EXPECT_TRUE(under) << value;
    }
    delete w;
}
