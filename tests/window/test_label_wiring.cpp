// The labels on the real main window: a printed label of the current view is drawn into
// the map by the window's redraw, and a script label runs after the first periodic
// refresh, fetches from a loopback server and shows its text after the redraw that
// follows.
#include "LoopbackHttpServer.h"
#include "WhenReady.h"
#include "WindowFakes.h"

#include "window/FormMain.h"
#include "window/SkyServices.h"
#include "window/StartUp.h"

#include "labels/ActiveLabelPool.h"
#include "labels/FormAddLabel.h"
#include "labels/LabelCommands.h"
#include "labels/LabelList.h"
#include "platform/Internet.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"
#include "platform/Wait.h"
#include "settings/SettingsIO.h"
#include "skymap/layers/dome/DomeProjection.h"
#include "views/ViewFile.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include <cmath>
#include <limits>

using namespace Horizel;

namespace {

// Runs the main window's logic, and in most tests the window itself, on the real sky map services
// to check labels from file or script to drawn pixel. Script labels follow a fixed path: a script
// is written to the program folder, a label names it, a timer tick completes the first periodic
// refresh, a redraw lets the script fetch from the loopback server, and a redraw after it ends
// shows the result. The other tests pass labels through the editor or a saved view file. Settings,
// clock and queued prompt answers are shared through the fixture, and answers must be queued
// before the command that asks.
class LabelWiringTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Platform::setOnlineOverride(false);
        // These must be stored before a test loads the core. The first entry is spelled std::pair
        // because it fixes the element type of the list; the others convert to it.
        for (const auto &[key, value] :
             {std::pair{"FirstUse", "False"}, {"AutoNews", "False"}, {"ShowPulsars", "False"}})
            Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QString::fromLatin1(key),
                                  QString::fromLatin1(value));
    }
    void TearDown() override
    {
        // The override is global to the process and would otherwise outlast this fixture.
        Platform::setOnlineOverride(std::nullopt);
        WindowTest::TearDown();
    }
};

// An 8 × 6 blue picture served as /cam.png.
void serveBluePicture(LoopbackHttpServer &server)
{
    // Deliberately unlike the 40 × 30 that the cam script asks for, so that a control of that size
    // shows the script's figures at work.
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    // The buffer has to be open for writing before the picture is saved into it.
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    server.route("/cam.png", 200, png);
}

// Writes the label script `name`.hls into the program folder's scripts.
bool writeLabelScript(const QString &name, const QByteArray &text)
{
    const QString folder = Platform::programPath(QStringLiteral("LabelScripts"));
    QDir().mkpath(folder);
    QFile script(folder + QLatin1Char('/') + name + QStringLiteral(".hls"));
    // Succeeds when the whole text was written and flushed, so a short write fails the test here
    // and not later as a puzzling script result.
    return script.open(QIODevice::WriteOnly) && script.write(text) == text.size() && script.flush();
}

// Builds an enabled green label with a marker and no script. X and Y are read as RA and Dec while
// Anchor keeps its default; a test that sets another anchor gives them another meaning.
ObjectLabel label(const QString &text, double ra, double dec)
{
    ObjectLabel l;
    l.Text = Labels::fixedText(text, ObjectLabel::kTextWidth);
    l.FontName = Labels::fixedText(QStringLiteral("DejaVu Sans"), ObjectLabel::kFontNameWidth);
    l.FontSize = 10;
    l.X = ra;
    l.Y = dec;
    // Pure green, which the tests look for as qRgb(0, 255, 0). Red and blue are both zero, so
    // their order in the number makes no difference here.
    l.ForeColor = 0x0000FF00;
    l.Enabled = kFlagTrue;
    l.Transparent = kFlagTrue;
    // The marker gives the tests known pixels to probe, without depending on how a font draws its
    // letters.
    l.Marker = kFlagTrue;
    l.ScriptFile = Labels::fixedText({}, ObjectLabel::kFileWidth);
    l.PictureFile = Labels::fixedText({}, ObjectLabel::kFileWidth);
    l.Link = Labels::fixedText({}, ObjectLabel::kLinkWidth);
    return l;
}

} // namespace

TEST_F(LabelWiringTest, PrintedAndScriptLabelsReachTheWindowsMap)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    // The script below cuts the text between "Flux:" and "</td>", which is " 42 Jy", and LS_Trim
    // removes the leading space, leaving "42 Jy".
    server.route("/flux", 200, "<td>Flux: 42 Jy</td>");
    ASSERT_TRUE(writeLabelScript(
        QStringLiteral("flux"),
        QStringLiteral("LS_Timeout = 20\r\nLS_URL = %1/flux\r\nLS_Before =Flux:LS_BeforeEnd\r\n"
                       "LS_After =</td>LS_AfterEnd\r\nLS_Trim =\r\n")
            .arg(server.base())
            .toLatin1()));

    auto core = std::make_unique<FormMainCore>(&skyWindowServices);
    // The reference cast throws if the services supplied another kind of map, so the test cannot
    // go on with a wrong one.
    auto &sky = dynamic_cast<SkyMapService &>(core->map());
    // Fixes the map at 960 × 480, which makes pixel 480, 240 the middle used below.
    sky.mapView().setPictureSize(960, 480);
    core->Form_Load();

    SkyMap::MapView &map = sky.mapView();
    const ViewRecord &view = map.currentView();
    // A point in the middle of the view.
    const double ra = map.Pix2RA(480);
    const double dec = map.Pix2Dec(240);
    // Placed at pixel 200, well away from the printed label at 480, so the two cannot colour each
    // other's probed pixels.
    ObjectLabel scripted = label(QStringLiteral("waiting"), map.Pix2RA(200), dec);
    scripted.ScriptFile =
        Labels::fixedText(QStringLiteral("LabelScripts\\flux.hls"), ObjectLabel::kFileWidth);
    scripted.Marker = kFlagFalse;
    // Entry 0 is a placeholder; real labels count from 1. The scripted label is therefore number 2
    // in the checks below.
    map.currentView().Labels = {ObjectLabel{}, label(QStringLiteral("Here"), ra, dec), scripted};
    (void)view;

    core->map().RefreshView();
    // Converted back from the sky position and rounded, since the drawn marker sits on whole
    // pixels.
    const int x = static_cast<int>(std::lround(map.RA2Pix(ra)));
    const int y = static_cast<int>(std::lround(map.Dec2Pix(dec)));
    // Green 4 pixels to the left of the point and 4 pixels above it shows that the marker was
    // drawn.
    EXPECT_EQ(map.pic2().pixel(x - 4, y), qRgb(0, 255, 0));
    EXPECT_EQ(map.pic2().pixel(x, y - 4), qRgb(0, 255, 0));
    // Before the first periodic refresh no script runs.
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(sky.labels().runningScripts(), 0);

    // Puts the counter at its limit, so that the single tick below performs the periodic refresh.
    core->state.UpdateCounter = core->state.settings.UpdateInterval;
    clock.advanceSecs(1);
    core->Timer1_Timer();
    ASSERT_TRUE(core->state.FirstRefreshDone);
    core->map().RefreshView();
    // The fetch finishes at its own pace, so the test waits for the label's text to change and
    // fails if the limit passes first.
    ASSERT_EQ(Platform::waitUntil(
                  [&] {
                      return Labels::fieldText(map.currentView().Labels.at(2).Text) ==
                             QStringLiteral("42 Jy");
                  },
                  60000),
              Platform::WaitResult::Done);
    // Exactly one request: redrawing must not start the same script again while its result is
    // pending or fresh.
    EXPECT_EQ(server.requests, QStringList{"/flux"});
    // A result replaces the text and must leave the label where it was.
    EXPECT_EQ(map.currentView().Labels.at(2).X, scripted.X);
}

TEST_F(LabelWiringTest, ThePrintedLabelsAppearOnTheDomeView)
{
    auto core = std::make_unique<FormMainCore>(&skyWindowServices);
    auto &sky = dynamic_cast<SkyMapService &>(core->map());
    sky.mapView().setPictureSize(960, 480);
    core->Form_Load();
    SkyMap::MapView &map = sky.mapView();
    // Azimuth 0, altitude 45: straight above the dome's centre, half way to the rim.
    ObjectLabel north = label(QString(), 0.0, 45.0);
    // With this anchor X is an azimuth and Y an altitude, so 0 and 45 no longer mean RA and Dec.
    north.Anchor = 1;
    // A copy that differs in altitude and in having a script, so any difference in drawing comes
    // from the script.
    ObjectLabel scripted = north;
    scripted.Y = 60.0;
    scripted.ScriptFile =
        Labels::fixedText(QStringLiteral("LabelScripts\\none.hls"), ObjectLabel::kFileWidth);
    map.currentView().Labels = {ObjectLabel{}, north, scripted};

    sky.dome().SkyMap_UpdateSkymap(map);
    const QImage &dome = sky.dome().PicSkyMap();
    const SkyMap::DomeFrame frame{dome.width(), dome.height()};
    // The distance from the centre is 1 - altitude / 90 of the radius: altitude 45 gives 0.5, and
    // altitude 60 below gives one third.
    const QPoint at = frame.toPixel(0.0, 0.5).toPoint();
    EXPECT_EQ(dome.pixel(at.x() - 2, at.y()), qRgb(0, 255, 0));
    EXPECT_EQ(dome.pixel(at.x(), at.y() - 2), qRgb(0, 255, 0));
    // A script label is not drawn on the dome.
    const QPoint above = frame.toPixel(0.0, 1.0 - 60.0 / 90.0).toPoint();
    // Probes the same offset at which the printed label showed green, now around the scripted
    // label's place.
    EXPECT_NE(dome.pixel(above.x() - 2, above.y()), qRgb(0, 255, 0));
    // Drawing on the dome must convert a copy of the position: the stored azimuth and altitude
    // stay as they were.
    EXPECT_EQ(map.currentView().Labels.at(1).X, 0.0);
    EXPECT_EQ(map.currentView().Labels.at(1).Y, 45.0);
}

TEST_F(LabelWiringTest, PictureLabelsFromLoopbackFillThePoolAndAnswerTheirMenus)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    serveBluePicture(server);
    ASSERT_TRUE(writeLabelScript(
        QStringLiteral("cam"), QStringLiteral("LS_Picture\r\nLS_Timeout = 20\r\nLS_Height = 30\r\n"
                                              "LS_Width = 40\r\nLS_URL = %1/cam.png\r\n")
                                   .arg(server.base())
                                   .toLatin1()));

    Horizel::FormMain *w = Horizel::FormMain::open(&skyWindowServices);
    // Becomes null when the window is deleted, which the last check uses.
    QPointer<Horizel::FormMain> guard(w);
    FormMainCore &core = w->core();
    auto &sky = dynamic_cast<SkyMapService &>(core.map());
    SkyMap::MapView &map = sky.mapView();
    for (const char *name :
         {"mnuLabelAddCustom", "mnuShowLabels", "mnuSelectLabels", "mnuEditLabels",
          "mnuLableAllInView", "mnuClearAllLabels", "mnuAddCustomLabel"})
        EXPECT_TRUE(w->menuItem(QString::fromLatin1(name))->isEnabled()) << name;
    Labels::ActiveLabelPool *pool = w->labelPool();
    ASSERT_NE(pool, nullptr);

    // Twenty-one picture labels and one text label, all in view.
    const double dec = map.Pix2Dec(map.pictureHeight() / 2.0);
    // The 21 labels are one more than the pool's twenty picture slots, so one must go without.
    QList<ObjectLabel> labels{ObjectLabel{}};
    for (int i = 0; i < 21; ++i) {
        ObjectLabel l = label(QStringLiteral("cam %1").arg(i + 1), map.Pix2RA(20 + 20 * i), dec);
        l.Marker = kFlagFalse;
        l.ScriptFile =
            Labels::fixedText(QStringLiteral("LabelScripts\\cam.hls"), ObjectLabel::kFileWidth);
        // A result finds its label by script and next run: each label its own.
        l.ScriptInterval = 1.0 + i / 1000.0;
        labels.append(l);
    }
    map.currentView().Labels = labels;
    QStringList statuses;
    // Every status text is collected, because a later one could replace the message about lacking
    // picture space before it is checked.
    QObject::connect(&map, &SkyMap::MapView::statusTextChanged, &map,
                     [&](const QString &t) { statuses.append(t); });
    // The menu item toggles, so it is triggered when labels are off; a trigger while they are on
    // would hide them.
    if (!core.state.settings.ShowLabels)
        w->menuItem(QStringLiteral("mnuShowLabels"))->trigger();
    core.state.UpdateCounter = core.state.settings.UpdateInterval;
    clock.advanceSecs(1);
    core.Timer1_Timer();
    core.map().RefreshView();
    // All fetches have to end before the slots are counted, or a late result could still change
    // who holds one.
    ASSERT_EQ(Platform::waitUntil([&] { return sky.labels().runningScripts() == 0; }, 60000),
              Platform::WaitResult::Done);
    core.map().RefreshView();
    // The results come in any order: twenty labels hold the twenty slots, one holds none.
    QList<int> held;
    int without = 0;
    int firstLabel = 0;
    for (int i = 1; i <= 21; ++i) {
        // Slot 0 means that the label has no control; used slots count from 1.
        const int slot = map.currentView().Labels.at(i).ControlSlot;
        if (slot == 0) {
            ++without;
            continue;
        }
        held.append(slot);
        // Which label gets slot 1 depends on the order of arrival, so its number is remembered for
        // the pop-up test.
        if (slot == 1)
            firstLabel = i;
        EXPECT_TRUE(pool->pictureControl(slot)->isVisible()) << slot;
        // The tag links a control back to its label's index, which its menu needs to change the
        // right label.
        EXPECT_EQ(pool->pictureTag(slot), i);
    }
    std::sort(held.begin(), held.end());
    QList<int> all;
    for (int k = 1; k <= 20; ++k)
        all.append(k);
    // Equal to 1 to 20 after sorting: no slot is given out twice and none is skipped.
    EXPECT_EQ(held, all);
    EXPECT_EQ(without, 1);
    // 40 wide and 30 high come from LS_Width and LS_Height, not from the 8 × 6 picture served.
    EXPECT_EQ(pool->pictureControl(1)->size(), QSize(40, 30));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Out of Picture Space for Labels")));
    ASSERT_GT(firstLabel, 0);

    // The pop-up of picture 1: exactly its anchor checked; "Anchor Screen" moves it.
    QLabel *first = pool->pictureControl(1);
    QStringList checked;
    // Queued before the click, because the menu runs its own event loop and the click does not
    // return until the menu closes. The timer fires inside that loop.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // Without a menu the list of checked actions stays empty and the comparison after the
        // click fails.
        if (!menu)
            return;
        QAction *screen = nullptr;
        for (QAction *a : menu->actions()) {
            if (a->isChecked())
                checked.append(a->objectName());
            if (a->objectName() == QLatin1String("mnuAnchorScreen"))
                screen = a;
        }
        if (screen)
            screen->trigger();
        menu->close();
    });
    // Taken before the click, as the expected percentage is worked out from where the picture
    // stood then.
    const QPoint corner = first->pos();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2),
                      QPointF(first->mapToGlobal(QPoint(2, 2))), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(first, &press);
    EXPECT_EQ(checked, QStringList{QStringLiteral("mnuAnchorRADEC")});
    const ObjectLabel &moved = map.currentView().Labels.at(firstLabel);
    EXPECT_EQ(moved.Anchor, Labels::kAnchorScreenPercent);
    // The screen anchor stores a percentage of the map's size: a corner 96 pixels from the left of
    // a 960-pixel map would give 10.
    EXPECT_NEAR(moved.X, 100.0 * corner.x() / map.pictureWidth(), 1e-6);

    // Show Labels off hides every control and is stored; Clear All frees them all.
    w->menuItem(QStringLiteral("mnuShowLabels"))->trigger();
    EXPECT_FALSE(core.state.settings.ShowLabels);
    EXPECT_EQ(SettingsIO::getSetting(QStringLiteral("ShowLabels"), QStringLiteral("?")),
              QStringLiteral("False"));
    EXPECT_FALSE(pool->pictureControl(2)->isVisible());
    // Answers the question that Clear All asks; it must be queued before the trigger.
    prompts.script.emplace_back(std::in_place_type<Platform::MsgResult>, Platform::MsgResult::Yes);
    w->menuItem(QStringLiteral("mnuClearAllLabels"))->trigger();
    // The placeholder at index 0 survives clearing.
    EXPECT_EQ(map.currentView().Labels.size(), 1);
    for (int k = 1; k <= 20; ++k)
        EXPECT_EQ(pool->pictureTag(k), -1);
    w->close();
    // Closing posts a deferred deletion, which has to be delivered here for the pointer to become
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

// "L&oad View" on a view file with damaged labels: the view and every sound label are
// loaded and drawn; an anchor type of 7 is drawn as RA/Dec, a control slot of 25 costs
// nothing after the load, and only a label whose position is not a number is left out,
// named in one message.
TEST_F(LabelWiringTest, LoadViewKeepsTheViewAndTheSoundLabels)
{
    Horizel::FormMain *w = Horizel::FormMain::open(&skyWindowServices);
    QPointer<Horizel::FormMain> guard(w);
    FormMainCore &core = w->core();
    auto &sky = dynamic_cast<SkyMapService &>(core.map());
    SkyMap::MapView &map = sky.mapView();
    if (!core.state.settings.ShowLabels)
        w->menuItem(QStringLiteral("mnuShowLabels"))->trigger();

    ViewRecord saved = map.currentView();
    // The labels below lie inside these limits: their RA runs from 10.65 for L1 to 13.5 for L20,
    // between 10 and 14, at Dec 10.
    saved.RA1 = 14.0;
    saved.RA2 = 10.0;
    saved.Dec1 = 40.0;
    saved.Dec2 = -20.0;
    saved.Labels = {ObjectLabel{}};
    for (int i = 1; i <= 20; ++i)
        saved.Labels.append(label(QStringLiteral("L%1").arg(i), 10.5 + 0.15 * i, 10.0));
    // The index equals the number in the text, so L16, L17 and L18 each carry one kind of damage.
    saved.Labels[16].Anchor = 7;
    saved.Labels[17].ControlSlot = 25;
    saved.Labels[18].X = std::numeric_limits<double>::quiet_NaN();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("damaged.hlv"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Encoded straight from the record, so the damaged values reach the file as they are.
        f.write(ViewFile::encode(saved));
    }

    prompts.answer(path);
    w->menuItem(QStringLiteral("mnuLoadView"))->trigger();

    const ViewRecord &loaded = map.currentView();
    EXPECT_DOUBLE_EQ(loaded.RA1, 14.0);
    EXPECT_DOUBLE_EQ(loaded.Dec2, -20.0);
    ASSERT_EQ(loaded.Labels.size(), 20) << "the placeholder and 19 labels";
    QStringList texts;
    for (int i = 1; i < loaded.Labels.size(); ++i)
        texts.append(Labels::fieldText(loaded.Labels.at(i).Text));
    // L18 alone is missing, and L20 being last shows that reading went on after the rejected
    // label.
    EXPECT_FALSE(texts.contains(QStringLiteral("L18")));
    EXPECT_EQ(texts.first(), QStringLiteral("L1"));
    EXPECT_EQ(texts.last(), QStringLiteral("L20"));
    // Labels 16 and 17 come before the rejected one, so their indexes have not shifted. The odd
    // anchor stays in the record, whereas the control slot is reset to 0.
    EXPECT_EQ(loaded.Labels.at(16).Anchor, 7);
    EXPECT_EQ(loaded.Labels.at(17).ControlSlot, 0);

    const QStringList messages = prompts.messages();
    // One message covers the whole file; the anchor and the slot are not worth a message of their
    // own.
    ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages.first().contains(QStringLiteral("label 18: position out of range")))
        << messages.first().toStdString();
    EXPECT_FALSE(messages.first().contains(QStringLiteral("Bad record length")));

    // The label anchored by type 7 is drawn at its RA/Dec, like its neighbours.
    for (const int i : {15, 16}) {
        // Label 15 is undamaged and serves as the comparison for label 16.
        const ObjectLabel &l = loaded.Labels.at(i);
        const int x = static_cast<int>(std::lround(map.RA2Pix(l.X)));
        const int y = static_cast<int>(std::lround(map.Dec2Pix(l.Y)));
        EXPECT_EQ(map.pic2().pixel(x - 4, y), qRgb(0, 255, 0)) << "label " << i;
    }
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(LabelWiringTest, APictureSizeBeyondWhatAViewHoldsNeverReachesTheSavedView)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    serveBluePicture(server);
    ASSERT_TRUE(
        writeLabelScript(QStringLiteral("huge"),
                         QStringLiteral("LS_Picture\r\nLS_Timeout = 20\r\nLS_Height = 2000000\r\n"
                                        "LS_Width = 2000000\r\nLS_URL = %1/cam.png\r\n")
                             .arg(server.base())
                             .toLatin1()));

    Horizel::FormMain *w = Horizel::FormMain::open(&skyWindowServices);
    QPointer<Horizel::FormMain> guard(w);
    FormMainCore &core = w->core();
    auto &sky = dynamic_cast<SkyMapService &>(core.map());
    SkyMap::MapView &map = sky.mapView();
    ObjectLabel scripted =
        label(QStringLiteral("cam"), map.Pix2RA(100), map.Pix2Dec(map.pictureHeight() / 2.0));
    scripted.Marker = kFlagFalse;
    scripted.ScriptFile =
        Labels::fixedText(QStringLiteral("LabelScripts\\huge.hls"), ObjectLabel::kFileWidth);
    scripted.ScriptInterval = 1.0;
    // The label starts with a usable size, so the later checks can tell a refused script size from
    // one that was merely never set.
    scripted.PictureHeight = 30;
    scripted.PictureWidth = 40;
    map.currentView().Labels = {ObjectLabel{}, scripted};
    if (!core.state.settings.ShowLabels)
        w->menuItem(QStringLiteral("mnuShowLabels"))->trigger();
    core.state.UpdateCounter = core.state.settings.UpdateInterval;
    clock.advanceSecs(1);
    core.Timer1_Timer();
    core.map().RefreshView();
    ASSERT_EQ(Platform::waitUntil([&] { return sky.labels().runningScripts() == 0; }, 60000),
              Platform::WaitResult::Done);
    core.map().RefreshView();
    // The 2000000 from the script must not reach the record: the former 30 and 40 remain after the
    // result has been handled.
    EXPECT_EQ(map.currentView().Labels.at(1).PictureHeight, 30);
    EXPECT_EQ(map.currentView().Labels.at(1).PictureWidth, 40);

    // Save View, then Load View of what was saved: the view and its label come back.
    const QString path = QDir(Platform::programFolder()).filePath(QStringLiteral("huge.hlv"));
    prompts.answer(path);
    w->menuItem(QStringLiteral("mnuSaveView"))->trigger();
    ASSERT_TRUE(QFile::exists(path));
    // Emptied so that the label found after loading can have come from nowhere but the file.
    map.currentView().Labels = {ObjectLabel{}};
    prompts.answer(path);
    w->menuItem(QStringLiteral("mnuLoadView"))->trigger();
    for (const QString &m : prompts.messages())
        EXPECT_FALSE(m.contains(QStringLiteral("error"))) << m.toStdString();
    // The placeholder and the one label.
    ASSERT_EQ(map.currentView().Labels.size(), 2);
    EXPECT_EQ(Labels::fieldText(map.currentView().Labels.at(1).Text), QStringLiteral("cam"));
    EXPECT_EQ(map.currentView().Labels.at(1).PictureHeight, 30);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

// "Señal Ω café" typed into the real label editor: OK names the Ω the view file cannot
// hold and, told to go on, keeps the label as typed on the map; Save View names it again
// before writing; the view loaded back shows what the file holds, "Señal ? café".
TEST_F(LabelWiringTest, ALabelCharacterAViewFileCannotHoldIsNamedWhenMadeAndWhenSaved)
{
    Horizel::FormMain *w = Horizel::FormMain::open(&skyWindowServices);
    QPointer<Horizel::FormMain> guard(w);
    SkyMap::MapView &map = dynamic_cast<SkyMapService &>(w->core().map()).mapView();
    const QString typed = QString::fromUtf8("Señal Ω café");

    bool typedAndPressed = false;
    // Arranged before the menu command, which blocks while the modal editor is open. The steps run
    // inside that wait.
    whenReady(
        [] { return qobject_cast<Labels::FormAddLabel *>(QApplication::activeModalWidget()); },
        [&] {
            QWidget *editor = QApplication::activeModalWidget();
            auto *text = editor->findChild<QLineEdit *>(QStringLiteral("Text1"));
            auto *ok = editor->findChild<QPushButton *>(QStringLiteral("cmdOK"));
            text->setFocus();
            // Selected so that the first typed character replaces any text already in the box.
            text->selectAll();
            // Typed as a keyboard sends it: one key event carrying each character's text.
            for (const QChar c : typed) {
                // The character travels as the event's text, which the line edit inserts, so Ω
                // needs no key code of its own.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(text, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(text, &release);
            }
            QTest::mouseClick(ok, Qt::LeftButton);
            typedAndPressed = true;
            // Should OK not close the editor, the test ends rather than hangs.
            if (QApplication::activeModalWidget() == editor)
                editor->close();
        });
    // Tells the editor to go on in spite of the character it names.
    prompts.answer(Platform::MsgResult::Yes);
    w->menuItem(QStringLiteral("mnuAddCustomLabel"))->trigger();
    ASSERT_TRUE(typedAndPressed);
    ASSERT_EQ(prompts.messages().size(), 1) << prompts.messages().join(u'|').toStdString();
    // The line ends directly after Ω, so ñ and é are not reported: the file format has codes for
    // them.
    EXPECT_TRUE(prompts.messages().at(0).contains(QString::fromUtf8("no code for: Ω\r\n")))
        << prompts.messages().at(0).toStdString();
    ASSERT_EQ(map.currentView().Labels.size(), 2);
    // The label on the map keeps Ω; the loss happens in the file and not in the record.
    EXPECT_EQ(Labels::fieldText(map.currentView().Labels.at(1).Text), typed);

    const QString path = QDir(Platform::programFolder()).filePath(QStringLiteral("signal.hlv"));
    // Two answers in the order they are asked for: first the file name, then Yes to saving in
    // spite of the Ω.
    prompts.answer(path).answer(Platform::MsgResult::Yes);
    w->menuItem(QStringLiteral("mnuSaveView"))->trigger();
    // Messages add up over the test, so the second entry is the one from Save View.
    ASSERT_EQ(prompts.messages().size(), 2);
    EXPECT_TRUE(prompts.messages().at(1).contains(QString::fromUtf8("no code for: Ω\r\n") + path))
        << prompts.messages().at(1).toStdString();
    ASSERT_TRUE(QFile::exists(path));

    map.currentView().Labels = {ObjectLabel{}};
    prompts.answer(path);
    w->menuItem(QStringLiteral("mnuLoadView"))->trigger();
    // Still two: loading raises no message, since the file now holds an ordinary question mark.
    EXPECT_EQ(prompts.messages().size(), 2) << prompts.messages().join(u'|').toStdString();
    ASSERT_EQ(map.currentView().Labels.size(), 2);
    // Ω has become a single "?", so the text keeps its length and the accented letters come
    // through unchanged.
    EXPECT_EQ(Labels::fieldText(map.currentView().Labels.at(1).Text),
              QString::fromUtf8("Señal ? café"));
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}
