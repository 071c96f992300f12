// The beam outline, the in-beam test, the horizon tests and the direction
// from the beam centre.
#include "astro/Beam.h"
#include "astro/FormMainAstro.h"
#include "astro/ModuleHorizel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// An observer at latitude 40, longitude 0, at sidereal time 6 h.
const SkySite kSite{40.0, 0.0, 6.0};

// The RA/Dec of an AZ/EL position at kSite.
void raDecOf(double alt, double az, double &ra, double &dec)
{
    ModuleHorizel::ConvertALTAZRADEC(kSite.latitudeDeg, kSite.longitudeDeg, kSite.lstHours, ra, dec,
                                     alt, az, 1);
}

void altAzOf(double ra, double dec, double &alt, double &az)
{
    ModuleHorizel::ConvertALTAZRADEC(kSite.latitudeDeg, kSite.longitudeDeg, kSite.lstHours, ra, dec,
                                     alt, az, 0);
}

BeamGeometry beamAt(double alt, double az, float ns, float ew)
{
    BeamGeometry beam;
    beam.BeamAlt = alt;
    beam.BeamAz = az;
    beam.NsBw = ns;
    beam.EwBw = ew;
    raDecOf(alt, az, beam.BeamRA, beam.BeamDEC);
    return beam;
}

TEST(BeamEdge, FreshOutlineIsEmpty)
{
    const BeamEdge edge;
    EXPECT_EQ(edge.MinEl, 90.0);
    for (const auto &row : edge.ElBand) {
        EXPECT_EQ(row[0], 999.0);
        EXPECT_EQ(row[1], -999.0);
    }
    EXPECT_EQ(edge.Points.size(), 361u);
}

TEST(BeamEdge, EllipticalRecords)
{
    BeamEdge edge;
    FormMain::CalcBeamEdge(beamAt(30.0, 180.0, 20.0f, 10.0f), edge);

    // A = 0: offset 5 across elevation at zenith distance 60.
    const BeamEdgePoint &r0 = edge.Points[0];
    EXPECT_NEAR(r0.El, 90.0 - std::sqrt(25.0 + 3600.0), 1e-9);
    EXPECT_NEAR(r0.El, 29.79, 0.005);
    const double half = std::atan(5.0 / 60.0) * 180.0 / M_PI + 0.875;
    EXPECT_NEAR(half, 5.64, 0.005);
    EXPECT_NEAR(r0.AzMinus, 180.0 - half, 1e-5);
    EXPECT_NEAR(r0.AzPlus, 180.0 + half, 1e-5);

    // A = 90: the top of the beam, on the beam azimuth.
    const BeamEdgePoint &r90 = edge.Points[90];
    EXPECT_NEAR(r90.El, 40.0, 1e-9);
    EXPECT_NEAR(r90.AzMinus, 180.0, 1e-9);
    EXPECT_NEAR(r90.AzPlus, 180.0, 1e-9);

    // A = 270: the bottom; the lowest elevation of the outline.
    EXPECT_NEAR(edge.Points[270].El, 20.0, 1e-9);
    EXPECT_NEAR(edge.MinEl, 20.0, 1e-9);

    // Record 360 stays empty.
    EXPECT_EQ(edge.Points[360].El, 0.0);
    EXPECT_EQ(edge.Points[360].AzMinus, 0.0);
    EXPECT_EQ(edge.Points[360].AzPlus, 0.0);

    // Every outline azimuth lies in 0..360 and its band row covers its elevation.
    double lowest = 90.0;
    for (int k = 0; k < 360; ++k) {
        const BeamEdgePoint &p = edge.Points[k];
        for (double az : {p.AzMinus, p.AzPlus}) {
            ASSERT_GE(az, 0.0) << k;
            ASSERT_LT(az, 360.0) << k;
            const auto &band = edge.ElBand[static_cast<int>(az)];
            EXPECT_LE(band[0], p.El) << k;
            EXPECT_GE(band[1], p.El) << k;
        }
        lowest = std::min(lowest, p.El);
    }
    EXPECT_EQ(edge.MinEl, lowest);

    // Rows no outline point reaches keep their marks.
    EXPECT_EQ(edge.ElBand[0][0], 999.0);
    EXPECT_EQ(edge.ElBand[0][1], -999.0);
    EXPECT_EQ(edge.ElBand[90][0], 999.0);
}

TEST(BeamEdge, PointsBeyondTheZenithAreFolded)
{
    BeamEdge edge;
    FormMain::CalcBeamEdge(beamAt(80.0, 100.0, 30.0f, 20.0f), edge);
    // A = 90: 80 + 15 = 95 is folded to 85 on the opposite azimuth.
    const BeamEdgePoint &top = edge.Points[90];
    EXPECT_NEAR(top.El, 85.0, 1e-9);
    EXPECT_NEAR(top.AzMinus, 280.0, 1e-6);
    EXPECT_NEAR(top.AzPlus, 280.0, 1e-6);
    // No outline elevation above 90, every azimuth in range.
    for (int k = 0; k < 360; ++k) {
        EXPECT_LE(edge.Points[k].El, 90.0) << k;
        EXPECT_GE(edge.Points[k].AzMinus, 0.0) << k;
        EXPECT_LT(edge.Points[k].AzPlus, 360.0) << k;
    }
    // The outline goes round the zenith and so crosses every degree of azimuth.
    EXPECT_TRUE(edge.EnclosesZenith);
    for (int row = 0; row < 360; ++row) {
        EXPECT_LT(edge.ElBand[row][0], 999.0) << "row " << row;
        EXPECT_GE(edge.ElBand[row][0], edge.MinEl) << "row " << row;
    }
    FormMain::CalcBeamEdge(beamAt(70.0, 100.0, 30.0f, 20.0f), edge);
    EXPECT_FALSE(edge.EnclosesZenith);
}

TEST(BeamEdge, OffsetPointAtTheZenithIsMovedJustBelowIt)
{
    BeamEdge edge;
    FormMain::CalcBeamEdge(beamAt(80.0, 0.0, 20.0f, 10.0f), edge);
    // A = 90: 80 + 10 = 90 exactly becomes 89.99999, so z = 0.00001.
    EXPECT_NEAR(edge.Points[90].El, 89.99999, 1e-9);
    for (int k = 0; k < 360; ++k) {
        EXPECT_TRUE(std::isfinite(edge.Points[k].El)) << k;
        EXPECT_TRUE(std::isfinite(edge.Points[k].AzMinus)) << k;
    }
}

TEST(BeamEdge, OutOfRangeAzimuthIsWrapped)
{
    // A stored or reported azimuth outside 0..360 gives the outline of the
    // same direction, and no band index leaves the table. (The centre lies
    // off a whole degree, so that no outline point sits on a row's edge,
    // where the last bit of the wrapped azimuth decides the row.)
    BeamEdge wrapped, plain;
    FormMain::CalcBeamEdge(beamAt(30.0, 0.3, 20.0f, 10.0f), plain);
    for (double az : {720.3, -359.7, 1080.3, -1439.7}) {
        BeamGeometry beam = beamAt(30.0, 0.3, 20.0f, 10.0f);
        beam.BeamAz = az;
        FormMain::CalcBeamEdge(beam, wrapped);
        for (int k = 0; k < 360; ++k) {
            EXPECT_NEAR(wrapped.Points[k].AzMinus, plain.Points[k].AzMinus, 1e-9) << az << " " << k;
            EXPECT_NEAR(wrapped.Points[k].AzPlus, plain.Points[k].AzPlus, 1e-9) << az << " " << k;
        }
        for (int row = 0; row < 360; ++row) {
            EXPECT_NEAR(wrapped.ElBand[row][0], plain.ElBand[row][0], 1e-9) << az << " row " << row;
            EXPECT_NEAR(wrapped.ElBand[row][1], plain.ElBand[row][1], 1e-9) << az << " row " << row;
        }
    }
    // A centre that is not a number leaves the band alone instead of indexing it.
    BeamGeometry bad = beamAt(30.0, 0.0, 20.0f, 10.0f);
    bad.BeamAz = std::nan("");
    FormMain::CalcBeamEdge(bad, wrapped);
    for (const auto &row : wrapped.ElBand) {
        EXPECT_EQ(row[0], 999.0);
        EXPECT_EQ(row[1], -999.0);
    }
    bad = beamAt(30.0, 0.0, 20.0f, 10.0f);
    bad.BeamAlt = std::numeric_limits<double>::infinity();
    FormMain::CalcBeamEdge(bad, wrapped);
}

TEST(IsInBeam, DefaultCircularBeam)
{
    const BeamGeometry beam = beamAt(45.0, 180.0, 25.0f, 25.0f);
    BeamEdge edge;
    FormMain::CalcBeamEdge(beam, edge);
    const HorizonChoice flat;
    EXPECT_TRUE(FormMain::IsInBeam(beam.BeamRA, beam.BeamDEC + 10.0, beam, edge, kSite, flat));
    EXPECT_FALSE(FormMain::IsInBeam(beam.BeamRA, beam.BeamDEC + 13.0, beam, edge, kSite, flat));
    EXPECT_TRUE(FormMain::IsInBeam(beam.BeamRA, beam.BeamDEC, beam, edge, kSite, flat));
    // 10 degrees of RA-direction separation at the centre's declination.
    const double dRA = 10.0 / 15.0 / std::cos(beam.BeamDEC * M_PI / 180.0);
    EXPECT_TRUE(
        FormMain::IsInBeam(beam.BeamRA + dRA * 0.95, beam.BeamDEC, beam, edge, kSite, flat));
    EXPECT_FALSE(
        FormMain::IsInBeam(beam.BeamRA + dRA * 1.35, beam.BeamDEC, beam, edge, kSite, flat));
}

TEST(IsInBeam, EllipticalBeamUsesTheBand)
{
    const BeamGeometry beam = beamAt(30.0, 180.0, 20.0f, 10.0f);
    BeamEdge edge;
    FormMain::CalcBeamEdge(beam, edge);
    const HorizonChoice flat;
    struct Case
    {
        double alt, az;
        bool want;
    };
    const std::vector<Case> cases = {
        {30.0, 180.0, true},                        // centre
        {39.0, 180.0, true},                        // within the north-south half width
        {41.0, 180.0, false},                       // beyond it
        {21.0, 180.0, true},  {19.0, 180.0, false}, // below the lowest outline elevation
        {30.0, 183.0, true},                        // within the east-west half width
        {30.0, 190.0, false},                       // an azimuth no outline point reaches
        {30.0, 170.0, false},
    };
    for (const Case &c : cases) {
        double ra = 0, dec = 0;
        raDecOf(c.alt, c.az, ra, dec);
        EXPECT_EQ(FormMain::IsInBeam(ra, dec, beam, edge, kSite, flat), c.want)
            << "alt " << c.alt << " az " << c.az;
    }
}

// Where the band at an azimuth does not hold the object's elevation, the
// circle of half the smaller width round the beam centre still takes it in;
// the half of the larger width does not.
TEST(IsInBeam, OutsideTheBandTheInscribedCircleDecides)
{
    const BeamGeometry beam = beamAt(60.0, 120.0, 40.0f, 20.0f);
    BeamEdge edge;
    FormMain::CalcBeamEdge(beam, edge);
    const HorizonChoice flat;
    const double smallerHalf = 10.0;
    const double largerHalf = 20.0;
    int inscribed = 0;
    int beyond = 0;
    for (double alt = 38.0; alt <= 82.0; alt += 0.25) {
        for (double az = 95.0; az <= 145.0; az += 0.25) {
            double ra = 0, dec = 0;
            raDecOf(alt, az, ra, dec);
            double alt2 = 0, az2 = 0;
            altAzOf(ra, dec, alt2, az2);
            const auto &band = edge.ElBand[static_cast<std::size_t>(az2)];
            if (!(band[0] < 999.0) || band[0] == band[1] || alt2 < edge.MinEl)
                continue;
            if (band[0] <= alt2 && alt2 <= band[1])
                continue;
            const double sep = FormMain::AngSep(beam.BeamRA, beam.BeamDEC, ra, dec);
            const bool got = FormMain::IsInBeam(ra, dec, beam, edge, kSite, flat);
            if (sep <= smallerHalf) {
                ++inscribed;
                EXPECT_TRUE(got) << "alt " << alt2 << " az " << az2 << " band " << band[0] << ".."
                                 << band[1] << " separation " << sep;
            } else if (sep <= largerHalf) {
                ++beyond;
                EXPECT_FALSE(got) << "alt " << alt2 << " az " << az2 << " band " << band[0] << ".."
                                  << band[1] << " separation " << sep;
            }
        }
    }
    EXPECT_GT(inscribed, 0);
    EXPECT_GT(beyond, 0);
}

// A beam whose outline goes round the zenith holds everything between the
// outline and the zenith, at every azimuth.
TEST(IsInBeam, BeamOverTheZenithTakesEverythingAboveTheOutline)
{
    const BeamGeometry beam = beamAt(80.0, 180.0, 30.0f, 20.0f);
    BeamEdge edge;
    FormMain::CalcBeamEdge(beam, edge);
    const HorizonChoice flat;
    int tested = 0;
    for (int row = 0; row < 360; row += 3) {
        const auto &band = edge.ElBand[row];
        ASSERT_LT(band[0], 999.0) << "row " << row;
        for (double alt = band[1] + 0.5; alt < 89.9; alt += 1.0) {
            double ra = 0, dec = 0;
            raDecOf(alt, row + 0.5, ra, dec);
            EXPECT_TRUE(FormMain::IsInBeam(ra, dec, beam, edge, kSite, flat))
                << "alt " << alt << " az " << row + 0.5 << " outline " << band[0];
            ++tested;
        }
    }
    EXPECT_GT(tested, 360);
    // Across the zenith from the centre the outline lies at 85 degrees.
    double ra = 0, dec = 0;
    raDecOf(86.0, 0.0, ra, dec);
    EXPECT_TRUE(FormMain::IsInBeam(ra, dec, beam, edge, kSite, flat));
    raDecOf(83.0, 0.0, ra, dec);
    EXPECT_FALSE(FormMain::IsInBeam(ra, dec, beam, edge, kSite, flat));
}

// The position at angular distance `r` from (alt0, az0) in the direction
// `bearing` (degrees from the upward vertical through east).
void offsetFrom(double alt0, double az0, double r, double bearing, double &alt, double &az)
{
    const double d2r = M_PI / 180.0;
    const double sinAlt = std::sin(alt0 * d2r) * std::cos(r * d2r) +
                          std::cos(alt0 * d2r) * std::sin(r * d2r) * std::cos(bearing * d2r);
    alt = std::asin(sinAlt) / d2r;
    const double y = std::sin(bearing * d2r) * std::sin(r * d2r) * std::cos(alt0 * d2r);
    const double x = std::cos(r * d2r) - std::sin(alt0 * d2r) * sinAlt;
    az = std::fmod(az0 + std::atan2(y, x) / d2r + 360.0, 360.0);
}

// A high elliptical beam spreads its outline points over many degrees of
// azimuth; the band between them must still be whole, so that the beam's
// centre and everything near it count as inside, and nothing far off does.
TEST(IsInBeam, HighEllipticalBeamsHoldTheirCentre)
{
    const HorizonChoice flat;
    const struct
    {
        float ns, ew;
    } widths[] = {{20.0f, 10.0f}, {10.0f, 20.0f}, {30.0f, 12.0f}, {8.0f, 14.0f}};
    int misses = 0;
    int cases = 0;
    for (double alt0 : {70.0, 76.0, 78.0, 80.0, 82.5, 85.0, 88.0, 89.5, 90.0}) {
        for (double az0 : {0.0, 37.5, 123.4, 180.0, 271.9, 359.5}) {
            for (const auto &w : widths) {
                const BeamGeometry beam = beamAt(alt0, az0, w.ns, w.ew);
                BeamEdge edge;
                FormMain::CalcBeamEdge(beam, edge);
                const double smallerHalf = std::min(w.ns, w.ew) / 2.0;
                const double largerHalf = std::max(w.ns, w.ew) / 2.0;
                auto check = [&](double r, double bearing, bool want) {
                    double alt = 0, az = 0;
                    offsetFrom(alt0, az0, r, bearing, alt, az);
                    double ra = 0, dec = 0;
                    raDecOf(alt, az, ra, dec);
                    ++cases;
                    if (FormMain::IsInBeam(ra, dec, beam, edge, kSite, flat) != want &&
                        ++misses <= 10) {
                        ADD_FAILURE() << "beam at " << alt0 << ", " << az0 << " widths " << w.ns
                                      << " x " << w.ew << ": object " << r << " deg off at "
                                      << bearing << " should be " << (want ? "in" : "out");
                    }
                };
                check(0.0, 0.0, true);
                for (double bearing = 0.0; bearing < 360.0; bearing += 22.5) {
                    check(0.1 * smallerHalf, bearing, true);
                    check(0.8 * smallerHalf, bearing, true);
                    check(1.3 * largerHalf, bearing, false);
                }
            }
        }
    }
    EXPECT_EQ(misses, 0) << "of " << cases;
}

// A circular beam is decided by the separation from its centre alone, high
// in the sky too: the band does not enter into it.
TEST(IsInBeam, CircularBeamsGoBySeparationAlone)
{
    const HorizonChoice flat;
    for (double alt0 : {45.0, 80.0, 90.0}) {
        const BeamGeometry beam = beamAt(alt0, 200.0, 16.0f, 16.0f);
        BeamEdge edge;
        FormMain::CalcBeamEdge(beam, edge);
        for (double r = 0.5; r < 12.0; r += 0.75) {
            for (double bearing = 0.0; bearing < 360.0; bearing += 30.0) {
                double alt = 0, az = 0;
                offsetFrom(alt0, 200.0, r, bearing, alt, az);
                double ra = 0, dec = 0;
                raDecOf(alt, az, ra, dec);
                const auto sep =
                    static_cast<float>(FormMain::AngSep(beam.BeamRA, beam.BeamDEC, ra, dec));
                const bool want = alt >= edge.MinEl && sep <= 8.0f;
                EXPECT_EQ(FormMain::IsInBeam(ra, dec, beam, edge, kSite, flat), want)
                    << "beam at " << alt0 << ": " << r << " deg off at " << bearing;
            }
        }
    }
}

TEST(IsInBeam, BelowTheHorizonOrTheOutlineIsOutside)
{
    // A wide beam low in the south reaches below the horizon.
    const BeamGeometry beam = beamAt(5.0, 180.0, 30.0f, 30.0f);
    BeamEdge edge;
    FormMain::CalcBeamEdge(beam, edge);
    double ra = 0, dec = 0;
    raDecOf(-2.0, 180.0, ra, dec);
    EXPECT_FALSE(FormMain::IsInBeam(ra, dec, beam, edge, kSite, HorizonChoice{}));
    raDecOf(2.0, 180.0, ra, dec);
    EXPECT_TRUE(FormMain::IsInBeam(ra, dec, beam, edge, kSite, HorizonChoice{}));

    // A horizon profile at 3 degrees in the south, in use.
    HorizonProfile profile;
    profile.altitudeDeg.fill(3.0);
    const HorizonChoice hills{true, true, &profile};
    EXPECT_FALSE(FormMain::IsInBeam(ra, dec, beam, edge, kSite, hills));
    // Loaded but not in use: the flat horizon.
    const HorizonChoice unused{false, true, &profile};
    EXPECT_TRUE(FormMain::IsInBeam(ra, dec, beam, edge, kSite, unused));

    // Not a number.
    EXPECT_FALSE(FormMain::IsInBeam(std::nan(""), 0.0, beam, edge, kSite, HorizonChoice{}));
}

TEST(IsInBeam, ExactlyOnTheProfileIsInsideButNotAboveTheHorizon)
{
    const BeamGeometry beam = beamAt(10.0, 150.0, 40.0f, 40.0f);
    BeamEdge edge;
    FormMain::CalcBeamEdge(beam, edge);
    double ra = 0, dec = 0;
    raDecOf(4.0, 151.0, ra, dec);
    double alt = 0, az = 0;
    altAzOf(ra, dec, alt, az);
    HorizonProfile profile;
    profile.altitudeDeg.fill(0.0);
    profile.altitudeDeg[static_cast<std::size_t>(std::nearbyint(az))] = alt;
    const HorizonChoice hills{true, true, &profile};
    EXPECT_TRUE(FormMain::IsInBeam(ra, dec, beam, edge, kSite, hills));
    EXPECT_FALSE(FormMain::AboveHorizonALTAZ(alt, az, hills));
    EXPECT_FALSE(FormMain::AboveHorizonRADEC(ra, dec, kSite, hills));
}

TEST(Horizon, AboveHorizonALTAZ)
{
    HorizonProfile profile;
    profile.altitudeDeg.fill(HorizonProfile::kUndefined);
    for (int az = 0; az < 360; ++az)
        profile.altitudeDeg[static_cast<std::size_t>(az)] = az / 10.0;
    const HorizonChoice hills{true, true, &profile};
    const HorizonChoice flat{false, true, &profile};
    struct Case
    {
        double alt, az;
        const HorizonChoice *horizon;
        bool want;
    };
    const std::vector<Case> cases = {
        {0.0, 100.0, &flat, false}, // exactly on the flat horizon is not above it
        {0.001, 100.0, &flat, true},    {10.0, 100.0, &hills, false},
        {10.001, 100.0, &hills, true},  {10.001, 100.4, &hills, true},
        {10.001, 100.6, &hills, false}, // rounds to 101: 10.1
        {10.05, 100.5, &hills, true},   // halves to the even degree: 100
        {10.15, 101.5, &hills, false},  // 102
        {1.0, 359.6, &hills, true},     // rounds to 360: azimuth 0's entry, not the empty 360
        {-0.001, 359.6, &hills, false}, {1.0, 720.2, &hills, true}, // wrapped to 0.2
        {5.0, -10.0, &hills, false},                                // 350: 35
        {40.0, -10.0, &hills, true},    {50.0, std::nan(""), &hills, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormMain::AboveHorizonALTAZ(c.alt, c.az, *c.horizon), c.want)
            << "alt " << c.alt << " az " << c.az;
    // No profile given counts as none loaded.
    EXPECT_TRUE(FormMain::AboveHorizonALTAZ(1.0, 100.0, HorizonChoice{true, true, nullptr}));
}

TEST(Horizon, AboveHorizonRADECUsesTheGivenView)
{
    double ra = 0, dec = 0;
    raDecOf(10.0, 90.0, ra, dec);
    EXPECT_TRUE(FormMain::AboveHorizonRADEC(ra, dec, kSite, HorizonChoice{}));
    // Twelve sidereal hours later the same RA/Dec is below the horizon.
    const SkySite later{kSite.latitudeDeg, kSite.longitudeDeg, kSite.lstHours + 12.0};
    EXPECT_FALSE(FormMain::AboveHorizonRADEC(ra, dec, later, HorizonChoice{}));
}

TEST(AngRelToBeam, DirectionFromTheCentre)
{
    BeamGeometry beam;
    beam.BeamRA = 6.0;
    beam.BeamDEC = 20.0;
    struct Case
    {
        double ra, dec, want;
    };
    const std::vector<Case> cases = {
        {7.0, 20.0, 0.0},   // towards increasing RA
        {5.0, 20.0, 180.0}, // towards decreasing RA
        {6.0, 30.0, 90.0},  // north
        {6.0, 10.0, 90.0},  // south is not told apart
        {6.0 + 1.0 / 15.0, 21.0, 45.0},
        {6.0, 20.0, 0.0}, // the centre itself
    };
    for (const Case &c : cases)
        EXPECT_NEAR(FormMain::AngRelToBeam(c.ra, c.dec, beam), c.want, 1e-6)
            << "ra " << c.ra << " dec " << c.dec;
}

} // namespace
