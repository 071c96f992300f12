// The beam outline with its declination range, the beam colour, the antenna readouts,
// the beam-centre cross, the tracking marker and the beam characteristics command.
#include "SkyLayersTestSupport.h"

#include "skymap/layers/sky/BeamLayers.h"
#include "skymap/layers/sky/StockPictures.h"

#include "astro/ModuleHorizel.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <vector>

using namespace SkyTest;

namespace {

// The defaults are a round beam of 10 degrees, due south and 45 degrees up. The tests fill this by
// position, so the order matters: {60, 250, 60, 30} means altitude 60, azimuth 250, 60 degrees
// east-west and 30 north-south.
struct BeamSetup
{
    double alt = 45.0;
    double az = 180.0;
    float ew = 10.0f;
    float ns = 10.0f;
};

// Prepares the beam but does not zoom; the tests call ZoomTo afterwards and then look at the
// picture. The observer is written again here so that it agrees with the constants skyPixel
// converts with.
void setBeam(SkyFixture &f, const BeamSetup &b)
{
    f.shared.ObserverLatitude = kLatitude;
    f.shared.ObserverLongitude = kLongitude;
    f.view().ShowBeam = kFlagTrue;
    f.map.BeamAlt = b.alt;
    f.map.BeamAz = b.az;
    f.sky->EwBw = b.ew;
    f.sky->NsBw = b.ns;
    // The letter G stands for pure green, 0xFF00FF00, the colour the outline tests search for.
    f.sky->BeamColor = QStringLiteral("G");
    // This comes last because the edge is worked out from the pointing and widths set above;
    // called earlier, it would describe the previous beam.
    f.map.CalcBeamEdge();
}

// Takes a point in altitude and azimuth to its pixel by way of RA and Dec. Both are also handed
// back through the references, since the outline test needs the declination. The sidereal time is
// the fixture's pinned one, so the result only fits a view that still has kLmst.
QPointF skyPixel(const MapGeometry &g, double alt, double az, double &ra, double &dec)
{
    ModuleHorizel::ConvertALTAZRADEC(kLatitude, kLongitude, kLmst, ra, dec, alt, az, 1);
    return g.toScreen(ra, dec);
}

TEST(LayersBeam, OutlinePointsWhereTheConversionPutsThemForEachWidth)
{
    // Besides plain beams the list has awkward ones: {80, 0, 40, 40} reaches 20 degrees from a
    // centre at 80 and so passes over the zenith, and {20, 200, 169, 5} is very wide and flat.
    const BeamSetup setups[] = {
        {45, 180, 10, 10}, {45, 180, 20, 10}, {30, 120, 1, 1},
        {60, 250, 60, 30}, {80, 0, 40, 40},   {20, 200, 169, 5},
    };
    for (const BeamSetup &b : setups) {
        SkyFixture f;
        setBeam(f, b);
        // The arguments are the left and right RA, then the upper and lower Dec, so this shows the
        // whole sky. The left edge stays just below 24 h because 24 h and 0 h are the same
        // direction.
        f.map.ZoomTo(23.99999, 0, 90, -90);
        const QImage &screen = f.map.pic1();
        const QRgb green = 0xFF00FF00u;
        // Both start values lie outside the possible -90 to 90, so the first point replaces each
        // of them.
        double wantMin = 92;
        double wantMax = -92;
        // Misses are counted and checked once per setup, which gives one message instead of up to
        // 720.
        int missing = 0;
        for (int i = 0; i < 360; ++i) {
            const BeamEdgePoint &e = f.sky->beamEdge.Points[static_cast<size_t>(i)];
            double ra = 0;
            double dec = 0;
            const QPointF first = skyPixel(f.geo(), e.El, e.AzMinus, ra, dec);
            // The expected range is taken from the AzMinus points alone. The declination of the
            // AzPlus point, converted below, is overwritten in the next pass and never enters it.
            wantMin = std::min(wantMin, dec);
            wantMax = std::max(wantMax, dec);
            // A radius of 1 accepts the 3 by 3 pixels around the computed place, which leaves room
            // for rounding along the line.
            if (!colourNear(screen, first, green, 1))
                ++missing;
            const QPointF second = skyPixel(f.geo(), e.El, e.AzPlus, ra, dec);
            if (!colourNear(screen, second, green, 1))
                ++missing;
        }
        const std::string name = "alt " + std::to_string(b.alt) + " az " + std::to_string(b.az) +
                                 " EW " + std::to_string(b.ew) + " NS " + std::to_string(b.ns);
        EXPECT_EQ(missing, 0) << name;
        EXPECT_DOUBLE_EQ(f.sky->BeamDecMin, wantMin) << name;
        EXPECT_DOUBLE_EQ(f.sky->BeamDecMax, wantMax) << name;
        EXPECT_EQ(countColour(f.pic2(), green), 0) << name << ": the outline is on the screen only";
    }
}

TEST(LayersBeam, DeclinationRangeOfACircularBeamOnTheMeridian)
{
    // Centre 45 degrees up in the south at latitude 40: Dec -5; 10 degrees wide.
    SkyFixture f;
    setBeam(f, BeamSetup{45, 180, 10, 10});
    f.map.ZoomTo(23.99999, 0, 90, -90);
    // Half of the 10 degrees lies on each side of -5, which gives -10 and 0. The tolerance allows
    // for edge points that do not fall exactly on the extremes.
    EXPECT_NEAR(f.sky->BeamDecMin, -10.0, 0.01);
    EXPECT_NEAR(f.sky->BeamDecMax, 0.0, 0.01);
}

TEST(LayersBeam, OutlineOutsideTheViewDrawsNothingButSetsTheRange)
{
    SkyFixture f;
    setBeam(f, BeamSetup{45, 180, 10, 10});
    // The beam stands on the meridian, so its RA is the sidereal time of 6 h and its Dec is -5.
    // This view spans 20 to 16 h and 80 to 60 degrees and misses it in both directions.
    f.map.ZoomTo(20, 16, 80, 60);
    EXPECT_EQ(countColour(f.map.pic1(), 0xFF00FF00u), 0);
    EXPECT_NEAR(f.sky->BeamDecMin, -10.0, 0.01);
    EXPECT_NEAR(f.sky->BeamDecMax, 0.0, 0.01);
}

TEST(LayersBeam, RangeIsZeroBeforeTheFirstOutline)
{
    // No map is needed here: a newly made state must already hold zeros, since the range can be
    // read before anything is drawn.
    SkyMap::SkyLayerState state;
    EXPECT_EQ(state.BeamDecMin, 0.0);
    EXPECT_EQ(state.BeamDecMax, 0.0);
}

// Numbers carry red in the lowest byte, so 255 is red, 0x00FF0000 is blue and 0x00123456 becomes
// red 0x56, green 0x34, blue 0x12. A fraction is rounded, 65280.4 to 65280, and a string of digits
// counts as a number.
TEST(LayersBeam, ColourLettersAreExactAndNumbersAreUsedUnchanged)
{
    struct Case
    {
        QVariant value;
        QRgb want;
    };
    const Case cases[] = {
        {QStringLiteral("R"), 0xFFFF0000u},          {QStringLiteral("G"), 0xFF00FF00u},
        {QStringLiteral("B"), 0xFF0000FFu},          {QVariant(255), 0xFFFF0000u},
        {QVariant(qint64(0x00FF0000)), 0xFF0000FFu}, {QVariant(65280.4), 0xFF00FF00u},
        {QStringLiteral("65280"), 0xFF00FF00u},      {QVariant(qint64(0x00123456)), 0xFF563412u},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SkyMap::beamColorOf(c.value).rgb(), c.want) << c.value.toString().toStdString();
    // Lower case is not accepted as a colour letter, and 5e9 does not fit into 32 bits. Both must
    // throw instead of falling back to some colour.
    EXPECT_THROW(SkyMap::beamColorOf(QStringLiteral("r")), std::runtime_error);
    EXPECT_THROW(SkyMap::beamColorOf(QVariant(5e9)), std::runtime_error);
}

TEST(LayersBeam, BadColourIsReportedAndTheClockGivenBack)
{
    SkyFixture f;
    setBeam(f, BeamSetup{});
    // Set after setBeam, which would put the valid letter back, and before the zoom that draws.
    f.sky->BeamColor = QStringLiteral("g");
    f.map.ZoomTo(23.99999, 0, 90, -90);
    // The error must end up in the status label and not leave ZoomTo as an exception. The fixture
    // started the clock, so it has to be running again afterwards.
    EXPECT_EQ(f.map.controls().LBLStatus,
              QStringLiteral("Error in Procedure DrawBeam: Type mismatch"));
    EXPECT_TRUE(f.clock.isActive());
}

TEST(LayersBeam, AntennaReadoutsUnlessTheImmediateTaskRuns)
{
    // Only -1 silences the readouts; 1 must not, so a test for any non-zero value would fail here.
    for (const qint16 runState : {qint16(0), qint16(1), qint16(-1)}) {
        SkyFixture f;
        setBeam(f, BeamSetup{5.5, 7.25, 10, 10});
        std::vector<std::pair<QString, QString>> shown;
        // Installed after setBeam, so the single call expected below comes from the zoom. The
        // values 5.5 and 7.25 show that two decimals are always printed, as in 5.50.
        f.sky->showAntennaReadout = [&](const QString &alt, const QString &az) {
            shown.emplace_back(alt, az);
        };
        f.sky->TaskRunState = runState;
        f.map.ZoomTo(23.99999, 0, 90, -90);
        if (runState == -1) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u) << "task-run state " << runState;
            EXPECT_EQ(shown[0].first, QStringLiteral("5.50"));
            EXPECT_EQ(shown[0].second, QStringLiteral("7.25"));
        }
        EXPECT_TRUE(f.clock.isActive());
    }
}

TEST(LayersBeamCenter, CrossAtTheBeamCentreOnTheScreenOnly)
{
    SkyFixture f;
    setBeam(f, BeamSetup{45, 180, 10, 10});
    f.map.MarkBeamCenter = true;
    // The background must not be black: the mask is applied with AND, and on black that gives zero
    // whatever the mask holds, so a wrong mask would go unnoticed.
    const QRgb background = 0xFF303030u;
    f.map.blankScreenColor = QColor::fromRgb(background);
    // The view is centred on the beam, at 6 h and -5 degrees, so the whole symbol fits on the
    // picture.
    f.map.ZoomTo(8, 4, 25, -35);

    const QPointF centre = f.geo().toScreen(f.map.BeamRA, f.map.BeamDEC);
    const QPoint corner = SkyMap::symbolCorner(centre.x(), centre.y(), 19, 19);
    const SkyMap::StockPictures &pics = f.sky->pictures;
    const QImage &screen = f.map.pic1();
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 19; ++x) {
            // The symbol is copied in two steps: AND with the mask clears the pixels of the cross
            // and keeps the rest, then OR puts the cross in.
            const QRgb want =
                ((background & pics.PicCrossMask.pixel(x, y)) | pics.PicCross.pixel(x, y)) |
                0xFF000000u;
            ASSERT_EQ(screen.pixel(corner.x() + x, corner.y() + y) | 0xFF000000u, want)
                << x << "," << y;
        }
    EXPECT_EQ(countColour(f.pic2(), 0xFFFFFFFFu), 0) << "nothing in the buffer";
}

TEST(LayersBeamCenter, OutsideTheViewNothingIsCopiedButTheScreenIsRefreshed)
{
    SkyFixture f;
    setBeam(f, BeamSetup{45, 180, 10, 10});
    f.map.ZoomTo(20, 16, 80, 60);
    // A copy, not a reference: QImage shares its data until one side is written to, so this keeps
    // the old pixels whatever is drawn later.
    const QImage before = f.map.pic1();
    int refreshes = 0;
    // Connected after the zoom, so only the refresh caused by DrawBeamCenter itself is counted.
    QObject::connect(&f.map, &SkyMap::MapView::screenChanged, [&] { ++refreshes; });
    f.map.DrawBeamCenter();
    EXPECT_EQ(f.map.pic1(), before);
    EXPECT_GE(refreshes, 1);
}

TEST(LayersTrackingLines, MarkerMovesOntoTheTrackedObjectInsideTheView)
{
    SkyFixture f;
    f.map.TrackingOn = true;
    f.sky->TrackingRA = 6.5;
    f.sky->TrackingDec = 12.0;
    f.map.ZoomTo(23.99999, 0, 90, -90);
    const QPointF want = f.geo().toScreen(6.5, 12.0);
    EXPECT_TRUE(f.map.MarkPoint);
    EXPECT_TRUE(f.map.MarkerDrawn);
    EXPECT_DOUBLE_EQ(f.map.PointerX, want.x());
    EXPECT_DOUBLE_EQ(f.map.PointerY, want.y());
    // The marker keeps a whole pixel, where nearbyint rounds halves to the even number, while
    // PointerX and PointerY keep the fraction.
    EXPECT_EQ(f.map.marker.CentreX, static_cast<int>(std::nearbyint(want.x())));

    // Tracked object outside the view: the marker is taken away and not set again.
    f.sky->TrackingDec = -80.0;
    // RA 6.5 is still between 10 and 2 h, so it is the declination alone that puts the object
    // outside. The marker from the first zoom is still set at this point and has to be removed.
    f.map.ZoomTo(10, 2, 40, -40);
    EXPECT_FALSE(f.map.MarkPoint);
    EXPECT_FALSE(f.map.MarkerDrawn);
}

// The two dialog flags start as true, so finding them false also proves that the dialog hook was
// called.
struct CommandRecord
{
    bool clockDuringDialog = true;
    bool realTimeDuringDialog = true;
    std::vector<bool> menuVisible;
    int beamSourceRefreshes = 0;
};

// Replaces the dialog, the menu and the source list by scripted answers. The hooks hold f and rec
// by reference, so both must outlive them; the answer and the list title are copied.
SkyMap::BeamCommandHooks scriptedHooks(SkyFixture &f, CommandRecord &rec,
                                       SkyMap::BeamDialogValues answer, QString listTitle,
                                       bool listVisible)
{
    SkyMap::BeamCommandHooks hooks;
    hooks.showPlaceBeam = [&f, &rec, answer](SkyMap::BeamDialogValues &v) {
        rec.clockDuringDialog = f.clock.isActive();
        rec.realTimeDuringDialog = f.shared.RealTimeMode;
        // The whole value is replaced, so whatever the command had filled in for the dialog is
        // dropped.
        v = answer;
    };
    hooks.setPlaceBeamMenuVisible = [&rec](bool on) { rec.menuVisible.push_back(on); };
    hooks.sourceListTitle = [listTitle] { return listTitle; };
    hooks.sourceListVisible = [listVisible] { return listVisible; };
    hooks.GetBeamSources = [&rec] { ++rec.beamSourceRefreshes; };
    return hooks;
}

QString setting(const char *key)
{
    return Platform::GetSetting(QStringLiteral("Horizel1"), QStringLiteral("Settings"),
                                QString::fromLatin1(key));
}

TEST(LayersBeamCommand, AppliesTheDialogRefreshesAndStoresTheBeam)
{
    SkyFixture f;
    f.shared.RealTimeMode = true;
    f.map.ZoomTo(23.99999, 0, 90, -90);
    CommandRecord rec;
    // Here the north-south width comes before the east-west one, the reverse of BeamSetup: 12.5 is
    // NsBw and 20 is EwBw.
    const SkyMap::BeamDialogValues answer{60.0, 90.0, 12.5f, 20.0f, true, true};

    SkyMap::mnuBeamCharacteristics_Click(
        f.map, *f.sky, scriptedHooks(f, rec, answer, QStringLiteral("Sources in Beam"), true));

    // While the dialog is open the clock stands still and real time is off; both must be back once
    // the command returns.
    EXPECT_FALSE(rec.clockDuringDialog);
    EXPECT_FALSE(rec.realTimeDuringDialog);
    EXPECT_TRUE(f.clock.isActive());
    EXPECT_TRUE(f.shared.RealTimeMode);

    EXPECT_EQ(f.map.BeamAlt, 60.0);
    EXPECT_EQ(f.map.BeamAz, 90.0);
    EXPECT_EQ(f.sky->NsBw, 12.5f);
    EXPECT_EQ(f.sky->EwBw, 20.0f);
    EXPECT_TRUE(f.map.MarkBeamCenter);
    EXPECT_TRUE(isSet(f.view().ShowBeam));
    EXPECT_EQ(rec.menuVisible, std::vector<bool>{true});

    double ra = 0;
    double dec = 0;
    double alt = 60;
    double az = 90;
    // The expected centre is converted independently from the dialog's pointing, with the pinned
    // observer and sidereal time.
    ModuleHorizel::ConvertALTAZRADEC(kLatitude, kLongitude, kLmst, ra, dec, alt, az, 1);
    EXPECT_NEAR(f.map.BeamRA, ra, 1e-12);
    EXPECT_NEAR(f.map.BeamDEC, dec, 1e-12);

    BeamEdge want;
    // Calculated from the pointing and widths the command left behind, so a match shows that the
    // stored edge was renewed. One of the 360 points is compared.
    FormMain::CalcBeamEdge(SkyMap::beamGeometryOf(f.map, *f.sky), want);
    EXPECT_EQ(f.sky->beamEdge.Points[90].El, want.Points[90].El);
    EXPECT_EQ(f.sky->beamEdge.Points[90].AzPlus, want.Points[90].AzPlus);
    // The refresh drew the new outline onto the screen.
    EXPECT_GT(countColour(f.map.pic1(), SkyMap::windowsColor(SkyMap::kSystemButtonFace).rgb()), 0);

    // As Save Settings writes them: a blank in the sign column.
    EXPECT_EQ(setting("NsBw"), QStringLiteral(" 12.5"));
    EXPECT_EQ(setting("EwBw"), QStringLiteral(" 20"));
    EXPECT_EQ(setting("BeamAlt"), QStringLiteral(" 60"));
    EXPECT_EQ(setting("BeamAz"), QStringLiteral(" 90"));
    EXPECT_EQ(rec.beamSourceRefreshes, 1);
}

TEST(LayersBeamCommand, BeamSourceListRefreshedOnlyWhenItShowsTheBeam)
{
    struct Case
    {
        const char *title;
        bool visible;
        int want;
    };
    // The title is compared with exact case and the list must also be visible; failing either one
    // means no refresh.
    for (const Case c : {Case{"Sources in Beam", true, 1}, Case{"Sources in Beam", false, 0},
                         Case{"sources in beam", true, 0}, Case{"Near Pointer", true, 0}}) {
        SkyFixture f;
        f.map.ZoomTo(23.99999, 0, 90, -90);
        CommandRecord rec;
        const SkyMap::BeamDialogValues answer{45.0, 180.0, 25.0f, 25.0f, false, false};
        SkyMap::mnuBeamCharacteristics_Click(
            f.map, *f.sky, scriptedHooks(f, rec, answer, QString::fromLatin1(c.title), c.visible));
        EXPECT_EQ(rec.beamSourceRefreshes, c.want) << c.title << " visible " << c.visible;
        EXPECT_FALSE(isSet(f.view().ShowBeam));
        // The menu is told once even when the beam is switched off.
        EXPECT_EQ(rec.menuVisible, std::vector<bool>{false});
    }
}

TEST(LayersBeamCommand, FixedTimeAndAStoppedClockStaySo)
{
    SkyFixture f;
    f.shared.RealTimeMode = false;
    // The fixture starts the clock, so it is stopped here first. The command must restore the
    // state it found and not simply switch everything on.
    f.clock.stop();
    f.map.ZoomTo(23.99999, 0, 90, -90);
    CommandRecord rec;
    SkyMap::mnuBeamCharacteristics_Click(
        f.map, *f.sky,
        scriptedHooks(f, rec, SkyMap::BeamDialogValues{30.0, 10.0, 5.0f, 5.0f, true, false},
                      QString(), false));
    EXPECT_FALSE(f.clock.isActive());
    EXPECT_FALSE(f.shared.RealTimeMode);
}

} // namespace
