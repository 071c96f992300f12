/*
 * Builds two dialogs that let the user change display settings and hand the result back only on
 * OK. The pulsar dialog fills its text boxes from the caller's PulsarFilters and, once every box
 * has parsed, assigns the whole set back through its reference. The object dialog works on an
 * 18-entry table instead: showTheseFromFlags makes it from flags, DisplayThese loads it into the
 * check boxes, and checkedTable reads it back for the callback. DisplayThese has to be called
 * after construction, since the constructor leaves the boxes unchecked.
 */
#include "dialogs/DisplayFilters.h"

#include "astro/Astronomy_Funcs.h"
#include "platform/Prompter.h"
#include "text/CheckedNumber.h"
#include "text/NumberText.h"
#include "views/ViewFile.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Keeps a reference to the filters, not a copy, so the caller's object must outlive the dialog.
FormPulsarDisplayFilters::FormPulsarDisplayFilters(PulsarFilters &filters, QWidget *parent)
    : QDialog(parent), m_filters(filters)
{
    setObjectName(QStringLiteral("FormPulsarDisplayFilters"));
    setWindowTitle(QStringLiteral("Pulsar Display Filters"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    // Takes the edit pointers by reference, so one call both creates a pair of boxes and stores
    // them in the dialog's members.
    const auto frame = [&](const QString &caption, QLineEdit *&min, QLineEdit *&max,
                           const char *minName, const char *maxName) {
        auto *box = new QGroupBox(caption, this);
        auto *grid = new QGridLayout(box);
        min = new QLineEdit(box);
        min->setObjectName(QString::fromLatin1(minName));
        max = new QLineEdit(box);
        max->setObjectName(QString::fromLatin1(maxName));
        grid->addWidget(new QLabel(QStringLiteral("Minimum"), box), 0, 0);
        grid->addWidget(min, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Maximum"), box), 1, 0);
        grid->addWidget(max, 1, 1);
        layout->addWidget(box);
    };
    frame(QStringLiteral("Dispersion   DM  "), txtMinDispersion, txtMaxDispersion,
          "txtMinDispersion", "txtMaxDispersion");
    frame(QStringLiteral(" Flux   mJanskys "), txtMinFlux, txtMaxFlux, "txtMinFlux", "txtMaxFlux");
    frame(QStringLiteral(" Period secs.  "), txtMinPeriod, txtMaxPeriod, "txtMinPeriod",
          "txtMaxPeriod");
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    // Ties the dialog to the layout's preferred size, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(cmdOK, &QPushButton::clicked, this, &FormPulsarDisplayFilters::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FormPulsarDisplayFilters::cmdCancel_Click);

    txtMinDispersion->setText(PlainNumberText(m_filters.PulsarMinDispersion));
    txtMaxDispersion->setText(PlainNumberText(m_filters.PulsarMaxDispersion));
    txtMinFlux->setText(PlainNumberText(m_filters.PulsarMinFlux));
    txtMaxFlux->setText(PlainNumberText(m_filters.PulsarMaxFlux));
    txtMinPeriod->setText(PlainNumberText(m_filters.PulsarMinPeriod));
    txtMaxPeriod->setText(PlainNumberText(m_filters.PulsarMaxPeriod));
}

void FormPulsarDisplayFilters::cmdOK_Click()
{
    // The filters go into the view: a value a view file cannot hold is refused here, and
    // the dialog stays open with nothing changed.
    constexpr double kMax = ViewFile::kMaxFilterValue;
    // Each row ties a box to its accepted range and to the filter it sets, so one loop serves all
    // six. The row order also decides which bad value is reported first.
    const struct
    {
        QLineEdit *box;
        NumberField field;
        double PulsarFilters::*member;
    } boxes[] = {
        {txtMinDispersion,
         {u"Minimum dispersion", -kMax, kMax},
         &PulsarFilters::PulsarMinDispersion},
        {txtMaxDispersion,
         {u"Maximum dispersion", -kMax, kMax},
         &PulsarFilters::PulsarMaxDispersion},
        {txtMinFlux, {u"Minimum flux", -kMax, kMax}, &PulsarFilters::PulsarMinFlux},
        {txtMaxFlux, {u"Maximum flux", -kMax, kMax}, &PulsarFilters::PulsarMaxFlux},
        {txtMinPeriod, {u"Minimum period", -kMax, kMax}, &PulsarFilters::PulsarMinPeriod},
        {txtMaxPeriod, {u"Maximum period", -kMax, kMax}, &PulsarFilters::PulsarMaxPeriod},
    };
    // Values collect in a copy: if the fifth box fails, the four already parsed are dropped and
    // the caller's filters stay whole.
    PulsarFilters read = m_filters;
    for (const auto &b : boxes) {
        QString why;
        const std::optional<double> value = ReadNumberField(b.box->text(), b.field, &why);
        if (!value) {
            Platform::prompter().message(why);
            // Puts the cursor in the box the message was about; returning without accept() keeps
            // the dialog open.
            b.box->setFocus();
            return;
        }
        read.*b.member = *value;
    }
    // Writes through the reference into the caller's object before the dialog closes, so code
    // resuming after a modal run sees the new limits.
    m_filters = read;
    accept();
}

void FormPulsarDisplayFilters::cmdCancel_Click()
{
    reject();
}

// Indices here must agree with the box order in FormSelectPlanets, which shows and returns the
// same table.
ShowThese showTheseFromFlags(const PlanetFlags &f)
{
    // The braces zero the table, which is what keeps the unassigned entries 8, 9 and 12 at 0.
    ShowThese t{};
    const auto set = [&](size_t i, bool on) { t[i] = on ? 1 : 0; };
    set(0, f.ShowMercury);
    set(1, f.ShowVenus);
    set(2, f.ShowMars);
    set(3, f.ShowJupiter);
    set(4, f.ShowSaturn);
    set(5, f.ShowUranus);
    set(6, f.ShowNeptune);
    set(7, f.ShowPluto);
    set(10, f.ShowSun);
    set(11, f.ShowMoon);
    set(13, f.ShowStars);
    set(14, f.ShowConstellations);
    set(15, f.ShowMeridian);
    set(16, f.ShowGalacticEquator);
    set(17, f.ShowEcliptic);
    return t;
}

FormSelectPlanets::FormSelectPlanets(std::function<void(const ShowThese &)> onOK, QWidget *parent)
    : QDialog(parent), m_onOK(std::move(onOK))
{
    setObjectName(QStringLiteral("FormSelectPlanets"));
    setWindowTitle(QStringLiteral("Select Objects to Display"));
    setModal(false);
    // Closing deletes the dialog, so it must be created with new, and a pointer kept by the caller
    // is invalid after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    static const char *const kLines[] = {"Stars", "Constellations", "Meridian", "Galactic Equator",
                                         "Ecliptic"};
    // Boxes 0 to 12 fill column 0 and the rest column 1 from the top again: box 13 takes
    // kLines[0], "Stars", at row 0, and box 17 takes "Ecliptic" at row 4.
    for (size_t i = 0; i < chkPlanet.size(); ++i) {
        auto *box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("chkPlanet_") + QString::number(i));
        // Form_Load: the bodies take their names from their codes; codes without a
        // body (8, 9, 12) stay hidden.
        if (i <= 12)
            box->setText(Astronomy_Funcs::PlanetNameFromCode(static_cast<int>(i)));
        else
            box->setText(QString::fromLatin1(kLines[i - 13]));
        // An empty caption marks an unused code; checkedTable relies on the same test.
        box->setVisible(!box->text().isEmpty());
        chkPlanet[i] = box;
        const int n = static_cast<int>(i);
        grid->addWidget(box, n < 13 ? n : n - 13, n < 13 ? 0 : 1);
    }
    layout->addLayout(grid);
    cmdAllPlanets = new QPushButton(QStringLiteral("Check All Planets"), this);
    cmdAllPlanets->setObjectName(QStringLiteral("cmdAllPlanets"));
    cmdNoPlanets = new QPushButton(QStringLiteral("Uncheck All Planets"), this);
    cmdNoPlanets->setObjectName(QStringLiteral("cmdNoPlanets"));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *buttons = new QGridLayout;
    buttons->addWidget(cmdAllPlanets, 0, 0);
    buttons->addWidget(cmdNoPlanets, 0, 1);
    buttons->addWidget(cmdOK, 1, 0);
    buttons->addWidget(cmdCancel, 1, 1);
    layout->addLayout(buttons);
    connect(cmdAllPlanets, &QPushButton::clicked, this, &FormSelectPlanets::cmdAllPlanets_Click);
    connect(cmdNoPlanets, &QPushButton::clicked, this, &FormSelectPlanets::cmdNoPlanets_Click);
    connect(cmdOK, &QPushButton::clicked, this, &FormSelectPlanets::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FormSelectPlanets::cmdCancel_Click);
}

// Any nonzero entry checks its box. Hidden boxes are set as well, which does no harm because
// checkedTable ignores them.
void FormSelectPlanets::DisplayThese(const ShowThese &showThese)
{
    for (size_t i = 0; i < chkPlanet.size(); ++i)
        chkPlanet[i]->setChecked(showThese[i] != 0);
}

// The caption test matters because "Check All Planets" also checks the hidden boxes 8 and 9;
// without it they would be sent as 1.
ShowThese FormSelectPlanets::checkedTable() const
{
    ShowThese t{};
    for (size_t i = 0; i < chkPlanet.size(); ++i)
        t[i] = (!chkPlanet[i]->text().isEmpty() && chkPlanet[i]->isChecked()) ? 1 : 0;
    return t;
}

// Stops at index 9, so the Sun (10), the Moon (11), the stars and the lines keep their state.
void FormSelectPlanets::cmdAllPlanets_Click()
{
    for (size_t i = 0; i <= 9; ++i)
        chkPlanet[i]->setChecked(true);
}

void FormSelectPlanets::cmdNoPlanets_Click()
{
    for (size_t i = 0; i <= 9; ++i)
        chkPlanet[i]->setChecked(false);
}

void FormSelectPlanets::cmdOK_Click()
{
    const ShowThese table = checkedTable();
    // Calling an empty std::function throws, so a dialog built without a callback just closes.
    if (m_onOK)
        m_onOK(table);
    // The deletion set up by WA_DeleteOnClose is deferred to the event loop, so this handler can
    // still finish normally.
    close();
}

// Closes without running the callback, so the host hears nothing of the changed boxes.
void FormSelectPlanets::cmdCancel_Click()
{
    close();
}
