// The Tools menu's tracking and drift-scan tables on a real main window: the commands
// open one window of each, with the window's own object, picker time and site, and the
// drift-scan table moves the real working view for its list and gives it back.
#include "WindowFakes.h"

#include "window/SkyServices.h"
#include "window/StartUp.h"
#include "window/WindowDialogs.h"

#include "dialogs/GoToState.h"
#include "planning/FormDrift.h"
#include "planning/FormTracking.h"
#include "platform/Internet.h"
#include "platform/SettingsStore.h"
#include "skymap/MapView.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <cmath>

using namespace Horizel;

namespace {

template <class W> QList<W *> openWindows()
{
    QList<W *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<W *>(w))
            found << window;
    return found;
}

class ToolsWiringTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        resetGoToState();
        Platform::setOnlineOverride(false);
        Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("FirstUse"),
                              QStringLiteral("False"));
        Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("AutoNews"),
                              QStringLiteral("False"));
        core = std::make_unique<FormMainCore>(&skyWindowServices);
        sky().mapView().setPictureSize(960, 480);
        core->Form_Load();
    }
    void TearDown() override
    {
        core.reset();
        Platform::setOnlineOverride(std::nullopt);
        WindowTest::TearDown();
    }
    SkyMapService &sky() { return dynamic_cast<SkyMapService &>(core->map()); }
    void run(const char *item)
    {
        for (const MenuCommand &c : sky().dialogs().toolCommands())
            if (c.name == QLatin1String(item)) {
                ASSERT_TRUE(c.enabled) << item;
                c.handler();
                return;
            }
        FAIL() << item << " is not in the Tools menu";
    }

    std::unique_ptr<FormMainCore> core;
};

TEST_F(ToolsWiringTest, TrackingTableOpensOnceForTheTrackedBody)
{
    core->state.Tracking = true;
    core->state.TrackingName = QStringLiteral("Moon");
    core->state.TrackingRA = 3.25;
    core->state.TrackingDec = 12.5;
    run("mnuTrackingTable");
    auto windows = openWindows<FormTracking>();
    ASSERT_EQ(windows.size(), 1);
    FormTracking *form = windows.first();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Tracking Table     the Moon"));
    EXPECT_EQ(form->txtRA->text(), QStringLiteral("03:15:00"));
    EXPECT_FALSE(form->txtRA->isEnabled());
    EXPECT_DOUBLE_EQ(form->startTime(), std::floor(sky().mapView().controls().DTPickValue));

    // A second use brings the same window forward; the new object waits for a new load.
    core->state.Tracking = false;
    run("mnuTrackingTable");
    EXPECT_EQ(openWindows<FormTracking>().size(), 1);
    EXPECT_EQ(openWindows<FormTracking>().first(), form);

    form->TrackSource();
    EXPECT_GT(form->List1->count(), 0);
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(u'|').toStdString();
    // Closed, it is gone; the next use loads a new one.
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(openWindows<FormTracking>().isEmpty());
}

TEST_F(ToolsWiringTest, DriftTableMovesTheWorkingViewAndGivesItBack)
{
    SkyMap::MapView &map = sky().mapView();
    ASSERT_TRUE(SkyMap::sharedState().RealTimeMode);
    const ViewRecord before = core->views().current();
    run("mnuDriftScanTable");
    run("mnuDriftScanTable");
    auto windows = openWindows<FormDrift>();
    ASSERT_EQ(windows.size(), 1);
    FormDrift *form = windows.first();
    EXPECT_DOUBLE_EQ(form->startTime(), map.controls().DTPickValue);

    form->setStartTime(form->startTime() + 0.5);
    form->cmdGen_Click();
    EXPECT_TRUE(SkyMap::sharedState().RealTimeMode) << "the view runs in real time again";
    EXPECT_DOUBLE_EQ(core->views().current().ViewDate, before.ViewDate);
    EXPECT_TRUE(form->cmdSave->isEnabled());
    // The default catalogue has sources in the beam's band.
    ASSERT_GT(form->rows().size(), 0);
    EXPECT_EQ(form->LV2->topLevelItemCount(), form->rows().size());

    // Row commands move the map and leave it so.
    form->LV2_ColumnClick(DriftTable::Name);
    form->selectRow(0);
    const DriftTable::Row &row = form->rows().at(0);
    form->mnuPointTo_Click();
    EXPECT_TRUE(map.MarkerDrawn);
    EXPECT_NEAR(map.SelectedRA, row.raHours, 0.05);
    EXPECT_NEAR(map.SelectedDec, row.decDeg, 0.5);
    form->mnuShowTransit_Click();
    EXPECT_FALSE(SkyMap::sharedState().RealTimeMode);
    EXPECT_NEAR(core->views().current().ViewDate, row.transit, 1.0 / 86400.0);
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(openWindows<FormDrift>().isEmpty());
}

} // namespace
