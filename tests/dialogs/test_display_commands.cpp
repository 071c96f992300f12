// The display filter dialogs and commands: pulsar filters, planets, minimum flux,
// manual RA/Dec entry.
#include "dialogs/DisplayCommands.h"
#include "dialogs/FormGoTo.h"
#include "dialogs/GoToState.h"
#include "dialogs/ModalRunner.h"
#include "platform/Prompter.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <QCoreApplication>
#include <QEvent>

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Tests the menu commands behind the display filters without the main window. FakeDisplayHost
// holds the filters and the view as live objects, records what the commands ask of the map, and
// converts between pixels and sky on a simple linear scale. The fixture clears the shared GoTo
// state and the modal runner, so one test cannot leave its replies to the next. Modal dialogs are
// driven from inside the runner function while the command waits for it; the planet dialog is not
// modal and is driven after its command returns.
class FakeDisplayHost : public DisplayHost
{
public:
    PulsarFilters filters;
    ViewSet views;
    int refreshes = 0;
    PlanetFlags flags;
    std::vector<ShowThese> planetDisplays;
    QString minFluxCaption;
    double pointerX = 100, pointerY = 50;
    std::vector<std::pair<double, double>> centred;
    bool markerOn = false;
    std::vector<std::pair<double, double>> pointed;

    PulsarFilters &pulsarFilters() override { return filters; }
    ViewRecord &currentView() override { return views.current(); }
    void RefreshView() override { ++refreshes; }
    PlanetFlags planetFlags() const override { return flags; }
    void PlanetDisplay(const ShowThese &t) override { planetDisplays.push_back(t); }
    void setSrcMinFluxCaption(const QString &c) override { minFluxCaption = c; }
    double PointerX() const override { return pointerX; }
    double PointerY() const override { return pointerY; }
    void setPointer(double x, double y) override
    {
        pointerX = x;
        pointerY = y;
    }
    // A simple map: 10 pixels per hour from RA 24 at x = 0, 2 pixels per degree from +90.
    double Pix2RA(double x) const override { return 24.0 - x / 10.0; }
    double Pix2Dec(double y) const override { return 90.0 - y / 2.0; }
    // This and the next function are the inverse of the two above. Centring only records its
    // arguments and leaves the scale alone, so 12 h is at x = 120 and -30 degrees at y = 240 both
    // before and after it.
    double RA2Pix(double ra) const override { return (24.0 - ra) * 10.0; }
    double Dec2Pix(double dec) const override { return (90.0 - dec) * 2.0; }
    void SetViewtoRADEC(double ra, double dec) override { centred.emplace_back(ra, dec); }
    void setPointerMarkerOn(bool on) override { markerOn = on; }
    void PointHere(double x, double y) override { pointed.emplace_back(x, y); }
};

class DisplayCommandsTest : public testing::Test
{
protected:
    void SetUp() override { resetGoToState(); }
    // Runs even after a failed ASSERT in the test, so a runner function set there is removed
    // before the next test opens a dialog.
    void TearDown() override
    {
        Dialogs::setModalRunner({});
        resetGoToState();
    }
    FakeDisplayHost host;
    Platform::ScriptedPrompter prompts;
};

TEST_F(DisplayCommandsTest, PulsarFilterDialogShowsPlainNumbersAndReadsThemBack)
{
    host.filters.PulsarMaxFlux = 10;
    host.filters.PulsarMinPeriod = -0.5;
    FormPulsarDisplayFilters f(host.filters);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Pulsar Display Filters"));
    // A positive number is shown with a blank where a minus sign would stand, and a fraction
    // without its leading zero. The text must also read back: the untouched " 10" is still 10
    // after OK.
    EXPECT_EQ(f.txtMaxFlux->text(), QStringLiteral(" 10"));
    EXPECT_EQ(f.txtMinPeriod->text(), QStringLiteral("-.5"));
    f.txtMinDispersion->setText(QStringLiteral("3.5"));
    // Text with no number at its start counts as 0, while "1e2" below is read with its exponent as
    // 100.
    f.txtMaxDispersion->setText(QStringLiteral("abc"));
    f.txtMinFlux->setText(QStringLiteral("1e2"));
    f.cmdOK->click();
    EXPECT_EQ(host.filters.PulsarMinDispersion, 3.5);
    EXPECT_EQ(host.filters.PulsarMaxDispersion, 0.0);
    EXPECT_EQ(host.filters.PulsarMinFlux, 100.0);
    EXPECT_EQ(host.filters.PulsarMaxFlux, 10.0);
}

TEST_F(DisplayCommandsTest, PulsarFilterCommandCopiesIntoTheViewEvenWhenCancelled)
{
    // The order is minimum and maximum flux, then dispersion, then period. Cancel drops the typed
    // 99, but the command still copies the host's filters to the view and redraws, so the view
    // gets 1 as its minimum flux.
    host.filters = {1, 2, 3, 4, 5, 6};
    Dialogs::setModalRunner([](QDialog &d) {
        auto &f = dynamic_cast<FormPulsarDisplayFilters &>(d);
        f.txtMinFlux->setText(QStringLiteral("99"));
        f.cmdCancel_Click();
    });
    DisplayCommands::mnuPulsarDisplayFilters_Click(host);
    const ViewRecord &v = host.views.current();
    EXPECT_EQ(host.filters, (PulsarFilters{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(v.PulsarMinFlux, 1.0);
    EXPECT_EQ(v.PulsarMaxFlux, 2.0);
    EXPECT_EQ(v.PulsarMinDispersion, 3.0);
    EXPECT_EQ(v.PulsarMaxDispersion, 4.0);
    EXPECT_EQ(v.PulsarMinPeriod, 5.0);
    EXPECT_EQ(v.PulsarMaxPeriod, 6.0);
    EXPECT_EQ(host.refreshes, 1);
}

TEST_F(DisplayCommandsTest, PulsarFilterCommandWithOk)
{
    Dialogs::setModalRunner([](QDialog &d) {
        auto &f = dynamic_cast<FormPulsarDisplayFilters &>(d);
        f.txtMaxPeriod->setText(QStringLiteral("2.5"));
        f.cmdOK_Click();
    });
    DisplayCommands::mnuPulsarDisplayFilters_Click(host);
    EXPECT_EQ(host.filters.PulsarMaxPeriod, 2.5);
    EXPECT_EQ(host.views.current().PulsarMaxPeriod, 2.5);
}

TEST_F(DisplayCommandsTest, ShowTheseFollowsTheFlags)
{
    PlanetFlags f;
    f.ShowMercury = true;
    f.ShowPluto = true;
    f.ShowSun = true;
    f.ShowEcliptic = true;
    f.ShowGalacticEquator = true;
    const ShowThese t = showTheseFromFlags(f);
    // The place in the table carries the meaning: 0 Mercury, 7 Pluto, 10 Sun, 16 galactic equator,
    // 17 ecliptic. A changed order would show the wrong objects without a compile error.
    const ShowThese want{1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1};
    EXPECT_EQ(t, want);
}

TEST_F(DisplayCommandsTest, PlanetDialogCaptionsAndHiddenBoxes)
{
    FormSelectPlanets f({});
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Select Objects to Display"));
    EXPECT_EQ(f.chkPlanet[0]->text(), QStringLiteral("Mercury"));
    EXPECT_EQ(f.chkPlanet[7]->text(), QStringLiteral("Pluto"));
    EXPECT_EQ(f.chkPlanet[10]->text(), QStringLiteral("Sun"));
    EXPECT_EQ(f.chkPlanet[11]->text(), QStringLiteral("Moon"));
    EXPECT_EQ(f.chkPlanet[13]->text(), QStringLiteral("Stars"));
    EXPECT_EQ(f.chkPlanet[17]->text(), QStringLiteral("Ecliptic"));
    for (size_t i : {8u, 9u, 12u})
        EXPECT_FALSE(f.chkPlanet[i]->isVisibleTo(&f)) << i;
}

TEST_F(DisplayCommandsTest, CheckAllLeavesSunAndMoonAndOkSendsTheTable)
{
    host.flags.ShowMoon = true;
    // The dialog deletes itself after it closes, so the test holds a QPointer, which becomes null
    // at that moment; a plain pointer would dangle.
    QPointer<FormSelectPlanets> f = DisplayCommands::mnuPlanets_Click(host);
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->isModal());
    EXPECT_TRUE(f->chkPlanet[11]->isChecked());
    f->cmdAllPlanets->click();
    EXPECT_FALSE(f->chkPlanet[10]->isChecked());
    EXPECT_TRUE(f->chkPlanet[11]->isChecked());
    f->chkPlanet[17]->setChecked(true);
    f->cmdOK->click();
    ASSERT_EQ(host.planetDisplays.size(), 1u);
    // Check All sets places 0 to 7 only. The 1 at place 11 is the Moon from the host's flags, and
    // the one at 17 was ticked by hand.
    const ShowThese want{1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(host.planetDisplays[0], want);
    // No event loop runs in the test, so the delayed deletion is delivered by hand before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
}

TEST_F(DisplayCommandsTest, UncheckAllAndCancel)
{
    host.flags.ShowMars = true;
    host.flags.ShowSun = true;
    QPointer<FormSelectPlanets> f = DisplayCommands::mnuPlanets_Click(host);
    f->cmdNoPlanets_Click();
    EXPECT_FALSE(f->chkPlanet[2]->isChecked());
    EXPECT_TRUE(f->chkPlanet[10]->isChecked());
    f->cmdCancel_Click();
    EXPECT_TRUE(host.planetDisplays.empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
}

TEST_F(DisplayCommandsTest, EachUseOpensANewPlanetDialog)
{
    QPointer<FormSelectPlanets> a = DisplayCommands::mnuPlanets_Click(host);
    QPointer<FormSelectPlanets> b = DisplayCommands::mnuPlanets_Click(host);
    EXPECT_NE(a.data(), b.data());
    // Neither dialog was closed, so neither deletes itself and the test has to do it.
    delete a.data();
    delete b.data();
}

TEST_F(DisplayCommandsTest, MinFluxCaptionHasThreeBlanksBeforeThePositiveNumber)
{
    host.views.current().MinFlux = 2;
    DisplayCommands::mnuRadioSources_Click(host);
    EXPECT_EQ(host.minFluxCaption, QStringLiteral("Set Min Flux   2"));
}

struct FluxCase
{
    const char *answer;
    double before;
    double after;
    int refreshes;
};

TEST_F(DisplayCommandsTest, MinimumFluxAnswers)
{
    // An empty answer must be told apart from a number, because reading it as 0 would change 3.0
    // to 0. "0.5 Jy" counts by its leading number.
    const FluxCase cases[] = {
        {"-5", 1.0, 0.0, 1}, // negative counts as 0
        {"2", 2.0, 2.0, 0},  // same value: nothing
        {"", 3.0, 3.0, 0},   // cancel
        {"0.5 Jy", 3.0, 0.5, 1},
    };
    for (const FluxCase &c : cases) {
        // A new host and prompter for each case keep the counts separate. p gets the question
        // although the fixture's prompts also exists, and asked.size() shows that one question was
        // put.
        FakeDisplayHost h;
        h.views.current().MinFlux = c.before;
        Platform::ScriptedPrompter p;
        p.answer(QString::fromUtf8(c.answer));
        DisplayCommands::mnuSrcMinFlux_Click(h);
        EXPECT_EQ(h.views.current().MinFlux, c.after) << c.answer;
        EXPECT_EQ(h.refreshes, c.refreshes) << c.answer;
        ASSERT_EQ(p.asked.size(), 1u);
        EXPECT_EQ(p.asked[0].text,
                  QStringLiteral("Enter the minimum flux in Janskys for displayed radio sources."));
        EXPECT_EQ(p.asked[0].title, QStringLiteral("Minimum Source Flux"));
    }
}

TEST_F(DisplayCommandsTest, ManualRaDecEntryCentresAndMarks)
{
    host.views.current().LMST = 7.5;
    host.views.current().Latitude = 38.0;
    host.views.current().Longitude = 79.0;
    host.pointerX = 100; // RA 14 h
    host.pointerY = 50;  // Dec 65
    Dialogs::setModalRunner([](QDialog &d) {
        auto &f = dynamic_cast<FormGoTo &>(d);
        // The dialog opens with the pointer's place already converted: x = 100 gives 24 - 10 = 14
        // h, and y = 50 gives 90 - 25 = 65 degrees.
        EXPECT_EQ(f.txtRA->text(), QStringLiteral("14:00:00"));
        EXPECT_EQ(f.TxtDEC->text(), QStringLiteral("65:00:00"));
        f.txtRA->setText(QStringLiteral("12:00:00"));
        f.TxtDEC->setText(QStringLiteral("-30"));
        f.cmdOK_Click();
    });
    DisplayCommands::mnuRADECEntry_Click(host);
    const GoToValues &g = goToState();
    EXPECT_FLOAT_EQ(g.GoToLST, 7.5f);
    EXPECT_FLOAT_EQ(g.GoToLatitude, 38.0f);
    EXPECT_FLOAT_EQ(g.GoToLongitude, 79.0f);
    EXPECT_FALSE(g.GoToAltAzMode);
    ASSERT_EQ(host.centred.size(), 1u);
    EXPECT_DOUBLE_EQ(host.centred[0].first, 12.0);
    EXPECT_DOUBLE_EQ(host.centred[0].second, -30.0);
    EXPECT_TRUE(host.markerOn);
    ASSERT_EQ(host.pointed.size(), 1u);
    // The entered position is converted back to pixels for the marker: (24 - 12) * 10 = 120 and
    // (90 + 30) * 2 = 240. The pointer moves there too.
    EXPECT_DOUBLE_EQ(host.pointed[0].first, 120.0);
    EXPECT_DOUBLE_EQ(host.pointed[0].second, 240.0);
    EXPECT_DOUBLE_EQ(host.pointerX, 120.0);
}

TEST_F(DisplayCommandsTest, ManualRaDecEntryCancelledDoesNothing)
{
    Dialogs::setModalRunner([](QDialog &d) { dynamic_cast<FormGoTo &>(d).cmdCancel_Click(); });
    DisplayCommands::mnuRADECEntry_Click(host);
    // Cancel leaves its mark in the shared GoTo state, while the map's centre and the marker stay
    // as they were.
    EXPECT_TRUE(goToState().GoToCancelled);
    EXPECT_TRUE(host.centred.empty());
    EXPECT_TRUE(host.pointed.empty());
    EXPECT_FALSE(host.markerOn);
}

} // namespace
