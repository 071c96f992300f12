// The Tools menu's tracking and drift-scan tables on a real main window: the commands
// open one window of each, with the window's own object, picker time and site, and the
// drift-scan table moves the real working view for its list and gives it back.
#include "PrintedDriftTable.h"
#include "QtPrinting.h"
#include "WindowFakes.h"

#include "window/SkyServices.h"
#include "window/StartUp.h"
#include "window/WindowDialogs.h"

#include "astro/DateTimeValue.h"
#include "astro/ModuleHorizel.h"
#include "astrotext/AngleText.h"
#include "dialogs/GoToState.h"
#include "planning/FormDrift.h"
#include "planning/FormTracking.h"
#include "platform/Internet.h"
#include "platform/SettingsStore.h"
#include "skymap/MapView.h"
#include "toolwindow/ToolPrinter.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <erfa.h>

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
    // For every row, the map's picker shows the second the row shows.
    for (int i = 0; i < form->rows().size(); ++i) {
        form->selectRow(i);
        form->mnuShowTransit_Click();
        EXPECT_EQ(DateTimeValue::toQDateTime(map.controls().DTPickValue).toString("HH:mm:ss"),
                  form->rows().at(i).cells[DriftTable::Time].right(8))
            << form->rows().at(i).cells[DriftTable::Name].toStdString();
    }
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(openWindows<FormDrift>().isEmpty());
}

// "Show Transit on Sky Map" gives the whole row the row's moment: the sidereal time and
// the beam's readouts are those of the moment the map now shows, not of the second before.
TEST_F(ToolsWiringTest, ShowTransitGivesTheReadoutsTheTransitsMoment)
{
    core->Timer1_Timer();
    ASSERT_EQ(core->controls.LBLREF, QStringLiteral("Reference - Beam"));
    run("mnuDriftScanTable");
    FormDrift *form = openWindows<FormDrift>().first();
    form->cmdGen_Click();
    ASSERT_GT(form->rows().size(), 1);
    for (int i : {0, static_cast<int>(form->rows().size()) - 1}) {
        SCOPED_TRACE(form->rows().at(i).cells[DriftTable::Name].toStdString());
        form->selectRow(i);
        form->mnuShowTransit_Click();
        const ViewRecord &view = core->views().current();
        ASSERT_NEAR(view.ViewDate, form->rows().at(i).transit, 1.0 / 86400.0);
        EXPECT_EQ(core->controls.LBLlmst, ModuleHorizel::Hours2HMS(view.LMST));
        const SkyMap::SharedState &shared = SkyMap::sharedState();
        double ra = 0.0;
        double dec = 0.0;
        double alt = core->state.settings.BeamAlt;
        double az = core->state.settings.BeamAz;
        ModuleHorizel::ConvertALTAZRADEC(shared.ObserverLatitude, shared.ObserverLongitude,
                                         view.LMST, ra, dec, alt, az, 1);
        EXPECT_EQ(core->controls.LBLREF, QStringLiteral("Reference - Beam"));
        EXPECT_EQ(core->controls.LBLRA, ModuleHorizel::FormatRA(ra));
        EXPECT_EQ(core->controls.LBLDEC, ModuleHorizel::FormatDEC(dec));
    }
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The drift-scan table made in fixed time: afterwards the date picker shows the date of
// the view the map returned to, not the drift's start.
TEST_F(ToolsWiringTest, DriftTableInFixedTimeGivesBackThePickerWithTheView)
{
    SkyMap::MapView &map = sky().mapView();
    // A tick shows the clock's time in the picker; then the map is held at it.
    core->Timer1_Timer();
    core->SetFixedTime();
    const double picker = map.controls().DTPickValue;
    ASSERT_GT(picker, 40000.0);
    const ViewRecord before = core->views().current();
    run("mnuDriftScanTable");
    FormDrift *form = openWindows<FormDrift>().first();
    form->setStartTime(picker + 2.25);
    form->cmdGen->click();
    EXPECT_FALSE(SkyMap::sharedState().RealTimeMode);
    EXPECT_DOUBLE_EQ(core->views().current().ViewDate, before.ViewDate);
    EXPECT_DOUBLE_EQ(map.controls().DTPickValue, picker);
    // The update button now shows the view the picker names: nothing moves.
    core->cmdUpdateSkyTime_Click();
    EXPECT_NEAR(core->views().current().ViewDate, before.ViewDate, 1e-9);
    form->close();
}

// In beam-transit mode every row, catalogue sources and pulsars alike, is timed at the
// moment its object stands at the beam's hour angle: checked with ERFA's Earth rotation
// angle, apart from the program's own sidereal constants. The table fits its columns to
// what they hold.
TEST_F(ToolsWiringTest, BeamTransitTimesEveryRowAtTheBeam)
{
    SkyMap::MapView &map = sky().mapView();
    MainSettings &st = core->state.settings;
    st.ShowPulsars = true;
    st.ShowBeam = true;
    st.BeamAz = 135.0;
    st.BeamAlt = 40.0;
    st.EwBw = 25.0f;
    st.NsBw = 25.0f;
    core->views().current().ShowPulsars = kFlagTrue;
    core->views().current().ShowBeam = kFlagTrue;
    core->views().current().PulsarMinFlux = 0.0;
    core->SetFixedTime();
    core->map().RefreshView();
    run("mnuDriftScanTable");
    FormDrift *form = openWindows<FormDrift>().first();
    form->OptBeam->click();
    const double start = map.controls().DTPickValue + 0.3;
    form->setStartTime(start);
    form->cmdGen->click();

    // The beam's hour angle from its azimuth and elevation, by ERFA.
    const double latitude = core->views().current().Latitude;
    double haRad = 0.0, decRad = 0.0;
    eraAe2hd(135.0 * M_PI / 180.0, 40.0 * M_PI / 180.0, latitude * M_PI / 180.0, &haRad, &decRad);
    const double beamHA = std::remainder(haRad * 12.0 / M_PI, 24.0);
    ASSERT_LT(beamHA, -0.5) << "a beam in the south-east stands east of the meridian";
    // The sidereal time at the start, then the sky's turning since.
    const double lmst = ModuleHorizel::CalcLST(start, core->views().current().Longitude);
    int pulsars = 0;
    const auto turnedHours = [&](double t) {
        return (eraEra00(2415018.5, t) - eraEra00(2415018.5, start)) / (2.0 * M_PI) * 24.0;
    };
    for (const DriftTable::Row &row : form->rows()) {
        if (row.cells[DriftTable::Name].startsWith(QStringLiteral("[p]")))
            ++pulsars;
        if (row.cells[DriftTable::Name] == QStringLiteral("Sun") ||
            row.cells[DriftTable::Name] == QStringLiteral("Moon"))
            continue;
        const double ha = std::remainder(lmst + turnedHours(row.transit) - row.raHours, 24.0);
        // Within two seconds of time (the sidereal time is taken to the whole second).
        EXPECT_NEAR(ha, beamHA, 2.0 / 3600.0) << row.cells[DriftTable::Name].toStdString();
    }
    EXPECT_GT(pulsars, 0) << "the default pulsars in the beam's band";

    // Every column is wide enough for its widest cell.
    const QFontMetrics fm(form->LV2->font());
    for (int c = 0; c < DriftTable::kColumns; ++c) {
        int widest = 0;
        for (int i = 0; i < form->LV2->topLevelItemCount(); ++i)
            widest = std::max(widest, fm.horizontalAdvance(form->LV2->topLevelItem(i)->text(c)));
        EXPECT_GE(form->LV2->columnWidth(c), widest) << "column " << c;
    }
    form->close();
}

// Printed from the real windows of the Tools menu into a PDF and read back: the drift
// scan table of the default catalogue with its header, every value under its heading,
// and the tracking table, whose rows keep their fields in columns; nothing is lost and
// nothing runs past the page.
TEST_F(ToolsWiringTest, PrintedTablesKeepEveryValueUnderItsHeading)
{
    QTemporaryDir dir;
    run("mnuDriftScanTable");
    FormDrift *drift = openWindows<FormDrift>().first();
    drift->cmdGen->click();
    ASSERT_GT(drift->rows().size(), 0);
    const QString driftPdf = dir.filePath(QStringLiteral("drift.pdf"));
    ToolPrinter::setPrinterChooser(ToolPrinter::pdfChooser(driftPdf));
    prompts.script.emplace_back(Platform::MsgResult::Yes);
    drift->cmdPrint->click();
    EXPECT_EQ(prompts.asked.size(), 1u) << "only the header question";
    expectPrintedDriftTable(driftPdf, drift->rows());
    drift->close();

    core->state.Tracking = false;
    run("mnuTrackingTable");
    FormTracking *tracking = openWindows<FormTracking>().first();
    tracking->txtAltMin->setText(QStringLiteral("-90"));
    tracking->TxtInterval->setText(QStringLiteral("60"));
    tracking->cmdCalc->click();
    ASSERT_EQ(tracking->List1->count(), 25);
    const QString trackPdf = dir.filePath(QStringLiteral("track.pdf"));
    ToolPrinter::setPrinterChooser(ToolPrinter::pdfChooser(trackPdf));
    tracking->mnuPrint->trigger();
    ToolPrinter::setPrinterChooser({});

    QString why;
    const QVector<PdfWords::Line> lines = PdfWords::lines(PdfWords::read(trackPdf, &why));
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    const double pageWidth = PdfWords::pageWidth(trackPdf);
    QStringList want;
    for (const QString &line : tracking->printLines())
        if (!line.trimmed().isEmpty())
            want << QString(line).replace(QLatin1Char('\t'), QLatin1Char(' ')).simplified();
    QStringList got;
    for (const PdfWords::Line &line : lines) {
        got << line.text();
        for (const PdfWords::Word &w : line.words)
            EXPECT_LE(w.xMax, pageWidth) << line.text().toStdString();
    }
    EXPECT_EQ(got, want);
    // The rows' fields stand in columns: "AZ" and "EL=" at one place in every row.
    ASSERT_EQ(lines.size(), 4 + 25);
    const double az = PdfWords::xOf(lines[4], QStringLiteral("AZ"));
    const double el = PdfWords::xOf(lines[4], QStringLiteral("EL="));
    ASSERT_GT(el, az);
    for (int r = 4; r < lines.size(); ++r) {
        EXPECT_NEAR(PdfWords::xOf(lines[r], QStringLiteral("AZ")), az, 0.5) << r;
        EXPECT_NEAR(PdfWords::xOf(lines[r], QStringLiteral("EL=")), el, 0.5) << r;
    }
    tracking->close();
}

} // namespace
