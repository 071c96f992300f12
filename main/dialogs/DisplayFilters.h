#pragma once
// The display filter dialogs: the pulsar limits ("Pulsar Display Filters") and the
// planets, stars and lines drawn ("Select Objects to Display").
#include <QDialog>
#include <QtGlobal>

#include <array>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The pulsar layer's limits: flux in mJy, dispersion measure, period in seconds.
struct PulsarFilters
{
    double PulsarMinFlux = 0.0;
    double PulsarMaxFlux = 0.0;
    double PulsarMinDispersion = 0.0;
    double PulsarMaxDispersion = 0.0;
    double PulsarMinPeriod = 0.0;
    double PulsarMaxPeriod = 0.0;

    bool operator==(const PulsarFilters &) const = default;
};

class FormPulsarDisplayFilters : public QDialog
{
    Q_OBJECT
public:
    // Edits `filters` in place on OK; Cancel leaves them.
    explicit FormPulsarDisplayFilters(PulsarFilters &filters, QWidget *parent = nullptr);

    void cmdOK_Click();
    void cmdCancel_Click();

    QLineEdit *txtMinDispersion = nullptr;
    QLineEdit *txtMaxDispersion = nullptr;
    QLineEdit *txtMinFlux = nullptr;
    QLineEdit *txtMaxFlux = nullptr;
    QLineEdit *txtMinPeriod = nullptr;
    QLineEdit *txtMaxPeriod = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    PulsarFilters &m_filters;
};

// The planet dialog's exchange table: 1 show, 0 hide. 0..7 the planets Mercury..Pluto,
// 10 the Sun, 11 the Moon, 13 stars, 14 constellations, 15 meridian, 16 galactic
// equator, 17 ecliptic; 8, 9 and 12 are always 0.
using ShowThese = std::array<qint16, 18>;

// The flags the table reflects.
struct PlanetFlags
{
    bool ShowMercury = false;
    bool ShowVenus = false;
    bool ShowMars = false;
    bool ShowJupiter = false;
    bool ShowSaturn = false;
    bool ShowUranus = false;
    bool ShowNeptune = false;
    bool ShowPluto = false;
    bool ShowSun = false;
    bool ShowMoon = false;
    bool ShowStars = false;
    bool ShowConstellations = false;
    bool ShowMeridian = false;
    bool ShowGalacticEquator = false;
    // The current view's ecliptic flag.
    bool ShowEcliptic = false;
};

ShowThese showTheseFromFlags(const PlanetFlags &flags);

class FormSelectPlanets : public QDialog
{
    Q_OBJECT
public:
    // `onOK` gets the table when OK is pressed (FormMain.PlanetDisplay).
    FormSelectPlanets(std::function<void(const ShowThese &)> onOK, QWidget *parent = nullptr);

    // Box i := ShowThese(i).
    void DisplayThese(const ShowThese &showThese);
    // What OK would send: 1 for every box with a caption that is checked.
    ShowThese checkedTable() const;

    void cmdAllPlanets_Click();
    void cmdNoPlanets_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    std::array<QCheckBox *, 18> chkPlanet{};
    QPushButton *cmdAllPlanets = nullptr;
    QPushButton *cmdNoPlanets = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    std::function<void(const ShowThese &)> m_onOK;
};
