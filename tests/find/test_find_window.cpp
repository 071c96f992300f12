// The searches in the real main window on the real map and catalogues: the Find command
// through its input box, the beam list from its button with the time mode suspended
// and given back, and the transit list of the window's beam and view.
#include "InfoTestSupport.h"
#include "InfoWindowFixture.h"

#include "window/FormMain.h"
#include "window/SkyServices.h"
#include "window/StartUp.h"
#include "window/WindowInfo.h"

#include "astro/ModuleHorizel.h"
#include "catalog/TransitList.h"
#include "info/SourceList.h"
#include "platform/Internet.h"
#include "platform/SettingsStore.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>

using namespace Horizel;
using InfoTest::pulsar;
using InfoTest::source;

namespace {

class FindWindowTest : public InfoTest::SkyWindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        openWindow();
        FormMainCore &c = core();
        WindowCatalogs &cat = catalogs();
        cat.sources.Sources = {source(0.05, 10.0, 12.5, QStringLiteral("3C 2")),
                               source(6.00, 10.0, 50.0, QStringLiteral("3C 161")),
                               source(23.90, 9.0, 1.25, QStringLiteral("3C 461"))};
        cat.sources.SourceFileLoaded = true;
        cat.pulsars.Pulsars = {pulsar(QStringLiteral("J2359+1000"), 23.98, 10.5, 120.0)};
        cat.pulsars.PulsarFileLoaded = true;
        c.state.settings.ShowPulsars = true;
        openPulsarFilters();
    }
    void TearDown() override
    {
        closeWindow();
        WindowTest::TearDown();
    }

    QTreeWidget *list() { return qobject_cast<QTreeWidget *>(window->control("ListView1")); }
    QStringList rowNames()
    {
        QStringList out;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            out.append(list()->topLevelItem(i)->text(0));
        return out;
    }
    QString caption()
    {
        auto *box = qobject_cast<QLineEdit *>(window->control(QStringLiteral("txtLBLSrcList")));
        return box ? box->text() : QString();
    }
    // Points a beam of 10 degrees at the meridian, 60 degrees up, and returns its
    // declination; the catalogues' objects are moved onto that declination.
    double beamOnMeridian()
    {
        FormMainCore &c = core();
        const ViewRecord &view = c.views().current();
        c.state.settings.BeamAz = 180.0;
        c.state.settings.BeamAlt = 60.0;
        c.state.settings.NsBw = 10.0f;
        c.state.settings.EwBw = 10.0f;
        c.map().CalcBeamEdge();
        double ra = 0.0;
        double dec = 0.0;
        double alt = 60.0;
        double az = 180.0;
        ModuleHorizel::ConvertALTAZRADEC(view.Latitude, view.Longitude, view.LMST, ra, dec, alt, az,
                                         1);
        WindowCatalogs &cat = dynamic_cast<SkyCatalogService &>(c.catalog()).catalogs();
        const double offsets[] = {0.5, 0.0, -0.5};
        for (int i = 0; i < cat.sources.Sources.size(); ++i)
            cat.sources.Sources[i].Dec = dec + offsets[i % 3];
        cat.pulsars.Pulsars[0].DecDeg = dec;
        return dec;
    }
};

} // namespace

TEST_F(FindWindowTest, FindCommandListsCentresAndMarks)
{
    QAction *find = window->menuItem(QStringLiteral("mnuFindObject"));
    ASSERT_NE(find, nullptr);
    ASSERT_TRUE(find->isEnabled());
    core().SetFixedTime();
    core().map().RefreshView(MapLimits{14.0, 10.0, 40.0, -40.0});

    prompts.answer(QStringLiteral(" 3c 46"));
    find->trigger();
    EXPECT_EQ(rowNames(), QStringList{QStringLiteral("3C 461")});
    EXPECT_EQ(caption(), QStringLiteral("Find Source: 3C 46"));
    EXPECT_TRUE(list()->isVisible());
    EXPECT_EQ(core().controls.LBLStatus, QStringLiteral(" 1 Catalog  Sources Found"));
    ASSERT_EQ(Info::SourceList().size(), 2);
    // 23.9 h lay outside the view from 14 h to 10 h: the view is centred on it.
    const SkyMap::MapView &m = sky().mapView();
    EXPECT_TRUE(m.InRangeX(23.9));
    EXPECT_TRUE(m.MarkPoint);
    EXPECT_NEAR(m.Pix2RA(m.PointerX), 23.9, 0.05);

    // A pulsar with the filters of the view, found as a row with its mark.
    prompts.answer(QStringLiteral("j2359"));
    find->trigger();
    EXPECT_EQ(rowNames(), QStringList{QStringLiteral("J2359+1000 (p)")});

    prompts.answer(QStringLiteral("nothing of that name"));
    find->trigger();
    ASSERT_FALSE(prompts.asked.empty());
    EXPECT_EQ(prompts.asked.back().text, QStringLiteral("Object NOTHING OF THAT NAME not found."));
    EXPECT_FALSE(list()->isVisible());
    EXPECT_EQ(Info::SourceList().size(), 1);

    // The rows keep the search's order (table order), not the listing's flux order.
    prompts.answer(QStringLiteral("3C"));
    find->trigger();
    EXPECT_EQ(rowNames(), QStringList({"3C 2", "3C 161", "3C 461"}));

    // The task editor's way: the list stays hidden and empty, the entries are kept.
    core().catalog().FindObject(QStringLiteral("3C"), true);
    EXPECT_FALSE(list()->isVisible());
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    EXPECT_EQ(Info::SourceList().size(), 4);
}

TEST_F(FindWindowTest, BeamListSuspendsTheTimeModeUntilItCloses)
{
    core().SetRealTime(false);
    ASSERT_TRUE(SkyMap::sharedState().RealTimeMode);
    ASSERT_TRUE(core().controls.mnuRealTimeChecked);
    const ViewRecord &view = core().views().current();
    const qint16 viewRealTime = view.RealTime;
    ASSERT_NE(viewRealTime, 0);

    // The beam on 3C 161, which the sidereal time brings to the meridian.
    beamOnMeridian();
    WindowCatalogs &cat = dynamic_cast<SkyCatalogService &>(core().catalog()).catalogs();
    cat.sources.Sources[1].RA = core().views().current().LMST;
    auto *button = qobject_cast<QAbstractButton *>(window->control(QStringLiteral("cmdBeamList")));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    button->click();

    EXPECT_EQ(rowNames().value(0), QStringLiteral("3C 161"));
    EXPECT_TRUE(caption().startsWith(QStringLiteral("Objects in Beam - ")));
    EXPECT_TRUE(list()->isVisible());
    EXPECT_TRUE(core().controls.LBLStatus.endsWith(QStringLiteral(" Catalog  Sources Found")));
    // The views follow the clock again, the flags the user sees read "off".
    EXPECT_TRUE(SkyMap::sharedState().RealTimeMode);
    EXPECT_TRUE(core().Timer1.isActive());
    EXPECT_FALSE(core().controls.mnuRealTimeChecked);
    EXPECT_EQ(core().views().current().RealTime, 0);

    // Closing the list gives them back.
    dynamic_cast<WindowInfoService &>(core().info()).hideList();
    EXPECT_TRUE(core().controls.mnuRealTimeChecked);
    EXPECT_EQ(core().views().current().RealTime, viewRealTime);
}

TEST_F(FindWindowTest, TransitListOfTheWindowsBeamAndView)
{
    core().SetFixedTime();
    const double dec = beamOnMeridian();
    core().map().RefreshView(); // the beam layer keeps the outline's declination range
    const SkyMap::SkyLayerState &layers = sky().skyLayers();
    ASSERT_LT(layers.BeamDecMin, dec - 1.0);
    ASSERT_GT(layers.BeamDecMax, dec + 1.0);

    Catalog::TransitList list;
    ASSERT_TRUE(core().catalog().GetTransitList(list, false));
    QStringList names;
    for (int i = 1; i <= list.count(); ++i)
        names << list.xtName[i].trimmed();
    // Sources in table order, then the pulsar (the Sun or the Moon may follow).
    EXPECT_EQ(names.mid(0, 4), QStringList({"3C 2", "3C 161", "3C 461", "[p] J2359+1000"}));
    const ViewRecord &view = core().views().current();
    // A date near day 46 000 is held to about 1e-11 day, so the difference of two dates
    // is good to a few of those (1e-9 day is 0.1 ms).
    EXPECT_NEAR(list.xtXt[2] - view.ViewDate, ModuleHorizel::TimeToTransit(view.LMST, 6.0), 1e-9);
}

TEST_F(FindWindowTest, ListInViewButtonListsTheWholeView)
{
    core().SetFixedTime();
    ViewRecord &view = core().views().current();
    view.ShowSource = -1;
    view.MinFlux = 0.0;
    core().map().RefreshView(MapLimits{24.0, 0.0, 90.0, -90.0});
    auto *button =
        qobject_cast<QAbstractButton *>(window->control(QStringLiteral("cmdListScreen")));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    button->click();
    EXPECT_TRUE(list()->isVisible());
    const QStringList rows = rowNames();
    for (const char *name : {"3C 2", "3C 161", "3C 461"})
        EXPECT_TRUE(rows.contains(QString::fromLatin1(name))) << name;
}
