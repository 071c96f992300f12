/*
 * Runs the modal dialog in which the user sets place, elevation, time zones and daylight-saving
 * rule by typing, from a map, from a city list or from an observer file. The boxes hold text,
 * while m_latitude, m_longitude and m_elevation hold numbers; CheckValues() brings the one into
 * the other. UpdateValues(), behind OK and Apply, passes the checked values on to the host and the
 * ObserverWindow, but the W/E switch and the name chosen in Save reach the host at once. Longitude
 * is kept west-positive and turned only for display.
 */
#include "observer/FormObserver.h"

#include "astro/ModuleHorizel.h"
#include "observer/CityList.h"
#include "observer/DSTRules.h"
#include "observer/ObserverChecks.h"
#include "observer/ObserverFile.h"
#include "observer/ObserverWindow.h"
#include "observer/WorldMap.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "text/CheckedNumber.h"
#include "text/FileRoutines.h"
#include "text/LatLng.h"
#include "text/NumberText.h"
#include "web/Internet.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <cmath>

namespace {

const QString kApp = QStringLiteral("Horizel1");
const QString kSettings = QStringLiteral("Settings");
const QString kObsFilter = QStringLiteral("Observer File (*.obs);;Any (*.*)");
const QString kHorizonFilter = QStringLiteral("Horizon File (*.txt);;Any (*.*)");
const QString kWestTip = QStringLiteral("West Longitude");
const QString kEastTip = QStringLiteral("East Longitude");
// LoadOb() ignores a shorter horizon entry even when a file of that name exists: 25 characters are
// refused, 26 are looked up.
constexpr qsizetype kMinHorizonPathLength = 26;

QString flagText(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

// A chosen name without an extension gets the dialog's default one.
QString withDefaultExtension(const QString &path, const QString &extension)
{
    // Only the bare name is examined, so a dot in a folder name does not count. "site" with ".obs"
    // becomes "site.obs", while "site.v2" stays as it is.
    if (FileRoutines::FileNameOnly(path).contains(QLatin1Char('.')))
        return path;
    return path + extension;
}

int roundToInt(double v)
{
    // NaN, infinities and sizes above 2.0e9 become 0, which keeps the value inside an int (largest
    // 2147483647) before it is converted.
    if (!std::isfinite(v) || std::fabs(v) > 2.0e9)
        return 0;
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return ToInteger<int>(std::nearbyint(v));
}

} // namespace

FormObserver::FormObserver(ObserverWindow &observer, QWidget *parent)
    : QDialog(parent), m_observer(observer), m_cityListPath(CityList::defaultPath()),
      m_systemZone([] { return ModuleHorizel::GetTimeZone(); }), m_map(WorldMap::picture())
{
    setObjectName(QStringLiteral("FormObserver"));
    setWindowTitle(QStringLiteral("Observer Parameters"));
    setModal(true);
    // Without tracking, move events arrive only while a button is held, and the position text
    // would not follow a free pointer.
    setMouseTracking(true);
    buildControls();
    // Comes after buildControls(), which creates the widgets and connects their signals.
    // Form_Load() may set the detect tick, and that already calls m_systemZone, so the function
    // has to be in place by now.
    Form_Load();
}

FormObserver::~FormObserver() = default;

void FormObserver::buildControls()
{
    // Sets the object name and returns the widget with its own type, so that creating, naming and
    // assigning fit in one expression.
    const auto named = [this](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    Txtlat = named(new QLineEdit(this), "Txtlat");
    Txtlat->setToolTip(QStringLiteral("The latitude of the Observer."));
    TxtLng = named(new QLineEdit(this), "TxtLng");
    TxtLng->setToolTip(QStringLiteral("This is the West Longitude of the Observer."));
    cmdEW = named(new QPushButton(QStringLiteral("W"), this), "cmdEW");
    TxtTZ = named(new QLineEdit(this), "TxtTZ");
    txtSCTZ = named(new QLineEdit(this), "txtSCTZ");
    chkDetectTZ = named(new QCheckBox(this), "chkDetectTZ");
    txtElevation = named(new QLineEdit(QStringLiteral("0"), this), "txtElevation");
    txtLocation = named(new QLineEdit(this), "txtLocation");
    ListDST = named(new QListWidget(this), "ListDST");
    LBLLatLng = named(new QLabel(this), "LBLLatLng");
    LBLObFileName = named(new QLabel(this), "LBLObFileName");
    CmdCities = named(new QPushButton(QStringLiteral("Select &City"), this), "CmdCities");
    ListRegions = named(new QListWidget(this), "ListRegions");
    LBLRegions = named(new QLabel(QStringLiteral("Select Region"), this), "LBLRegions");
    ListCities = named(new QListWidget(this), "ListCities");
    LBLCities = named(new QLabel(QStringLiteral("Select City"), this), "LBLCities");
    CmdOK = named(new QPushButton(QStringLiteral("&OK"), this), "CmdOK");
    CmdApply = named(new QPushButton(QStringLiteral("&Apply"), this), "CmdApply");
    CmdCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), "CmdCancel");
    CmdLoad = named(new QPushButton(QStringLiteral("&Load"), this), "CmdLoad");
    CmdSave = named(new QPushButton(QStringLiteral("&Save"), this), "CmdSave");
    ChkMakeDefault =
        named(new QCheckBox(QStringLiteral("&Keep As Default"), this), "ChkMakeDefault");
    Label1 = named(new QLabel(QStringLiteral("Latitude:"), this), "Label1");
    LBLLNG = named(new QLabel(QStringLiteral("Longitude:"), this), "LBLLNG");
    Label7 =
        named(new QLabel(QStringLiteral("Right-Click on Map to use the pointer Lat/Lng."), this),
              "Label7");
    // A QLabel has no double-click signal; eventFilter() picks the event out for these two labels.
    Label1->installEventFilter(this);
    LBLLNG->installEventFilter(this);
    // Texts over the map get a dark backing: the map under them may be ice or desert.
    const QString overMap = QStringLiteral("color: white; background: rgba(0, 0, 0, 150);");
    LBLLatLng->setStyleSheet(overMap);
    Label7->setStyleSheet(overMap);
    CmdOK->setDefault(true);
    CmdOK->setAutoDefault(true);

    // The map fills the top of the window; the boxes sit below it.
    LBLLatLng->setGeometry(8, 4, 400, 16);
    Label7->setGeometry(8, WorldMap::kHeight - 20, 400, 16);
    // The backed texts cover no more of the map than their words need.
    Label7->adjustSize();
    LBLLatLng->hide(); // until the pointer first crosses the map
    auto *panel = new QWidget(this);
    panel->setGeometry(0, WorldMap::kHeight, WorldMap::kWidth, 250);
    auto *grid = new QGridLayout(panel);
    // The input boxes, their labels and the buttons move to the panel below the map. The picker's
    // lists and headings and the two map texts stay children of the dialog, because they are
    // placed in map coordinates.
    Label1->setParent(panel);
    LBLLNG->setParent(panel);
    Txtlat->setParent(panel);
    TxtLng->setParent(panel);
    cmdEW->setParent(panel);
    cmdEW->setFixedWidth(28);
    auto *tzLabel = new QLabel(QStringLiteral("Time Zone:"), panel);
    auto *sctzLabel = new QLabel(QStringLiteral("System Clock TZ:"), panel);
    auto *detectLabel = new QLabel(QStringLiteral("Detect SystemTime Zone "), panel);
    auto *elevationLabel = new QLabel(QStringLiteral("Elevation (m):"), panel);
    auto *locationLabel = new QLabel(QStringLiteral("Location:"), panel);
    auto *dstLabel = new QLabel(QStringLiteral("Daylight Saving Rule:"), panel);
    for (QWidget *w : {static_cast<QWidget *>(TxtTZ), static_cast<QWidget *>(txtSCTZ),
                       static_cast<QWidget *>(chkDetectTZ), static_cast<QWidget *>(txtElevation),
                       static_cast<QWidget *>(txtLocation), static_cast<QWidget *>(ListDST),
                       static_cast<QWidget *>(LBLObFileName), static_cast<QWidget *>(CmdCities),
                       static_cast<QWidget *>(CmdOK), static_cast<QWidget *>(CmdApply),
                       static_cast<QWidget *>(CmdCancel), static_cast<QWidget *>(CmdLoad),
                       static_cast<QWidget *>(CmdSave), static_cast<QWidget *>(ChkMakeDefault)})
        w->setParent(panel);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Txtlat, 0, 1);
    grid->addWidget(LBLLNG, 1, 0);
    grid->addWidget(TxtLng, 1, 1);
    grid->addWidget(cmdEW, 1, 2);
    grid->addWidget(tzLabel, 2, 0);
    grid->addWidget(TxtTZ, 2, 1);
    grid->addWidget(sctzLabel, 3, 0);
    grid->addWidget(txtSCTZ, 3, 1);
    grid->addWidget(detectLabel, 4, 0);
    grid->addWidget(chkDetectTZ, 4, 1);
    grid->addWidget(elevationLabel, 5, 0);
    grid->addWidget(txtElevation, 5, 1);
    grid->addWidget(locationLabel, 6, 0);
    grid->addWidget(txtLocation, 6, 1, 1, 2);
    grid->addWidget(dstLabel, 0, 3);
    grid->addWidget(ListDST, 1, 3, 5, 2);
    grid->addWidget(CmdCities, 6, 3);
    grid->addWidget(ChkMakeDefault, 6, 4);
    grid->addWidget(LBLObFileName, 7, 0, 1, 5);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {CmdOK, CmdApply, CmdCancel, CmdLoad, CmdSave})
        buttons->addWidget(b);
    grid->addLayout(buttons, 8, 0, 1, 5);

    // The city picker lies over the map while it is in use. Region names are short; city
    // lines carry the country (and often a state) too, so the city list gets the room.
    constexpr int regionsWidth = 130;
    constexpr int citiesWidth = 290;
    // Both lists are placed from the right edge of the map: the cities start 290 + 6 = 296 pixels
    // from it, the regions 296 + 130 + 4 = 430. Changing a width moves both left edges.
    constexpr int citiesLeft = WorldMap::kWidth - citiesWidth - 6;
    constexpr int regionsLeft = citiesLeft - regionsWidth - 4;
    LBLRegions->setGeometry(regionsLeft, 24, regionsWidth, 16);
    ListRegions->setGeometry(regionsLeft, 40, regionsWidth, 260);
    LBLCities->setGeometry(citiesLeft, 24, citiesWidth, 16);
    ListCities->setGeometry(citiesLeft, 40, citiesWidth, 260);
    LBLRegions->setStyleSheet(overMap);
    LBLCities->setStyleSheet(overMap);
    closePicker();
    setFixedSize(WorldMap::kWidth, WorldMap::kHeight + 250);

    connect(CmdOK, &QPushButton::clicked, this, &FormObserver::CmdOK_Click);
    connect(CmdApply, &QPushButton::clicked, this, &FormObserver::CmdApply_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &FormObserver::CmdCancel_Click);
    connect(CmdLoad, &QPushButton::clicked, this, &FormObserver::CmdLoad_Click);
    connect(CmdSave, &QPushButton::clicked, this, &FormObserver::CmdSave_Click);
    connect(cmdEW, &QPushButton::clicked, this, &FormObserver::cmdEW_Click);
    // A tick set from code counts as a click too (the first-use form ticks it).
    connect(chkDetectTZ, &QCheckBox::toggled, this, &FormObserver::chkDetectTZ_Click);
    // Fires for row changes made from code too, including the -1 that comes when the list is
    // emptied; the handler has to cope with that.
    connect(ListDST, &QListWidget::currentRowChanged, this, &FormObserver::ListDST_Click);
    connect(CmdCities, &QPushButton::clicked, this, &FormObserver::CmdCities_Click);
    // The picker lists react to clicks, not to row changes: filling and clearing them can move the
    // current row, and that must not count as a choice.
    connect(ListRegions, &QListWidget::itemClicked, this, &FormObserver::ListRegions_Click);
    connect(ListCities, &QListWidget::itemClicked, this, &FormObserver::ListCities_Click);
}

void FormObserver::Form_Load()
{
    ObserverHost &host = m_observer.host();
    // Only the east case sets the tooltip, since buildControls() has already given the box its
    // west text.
    if (host.DisplayWest()) {
        cmdEW->setText(QStringLiteral("W"));
    } else {
        cmdEW->setText(QStringLiteral("E"));
        TxtLng->setToolTip(kEastTip);
    }
    m_latitude = host.ObserverLatitude();
    Txtlat->setText(LatLng::FormatLatDMS(m_latitude));
    m_longitude = host.ObserverLongitude();
    m_elevation = m_observer.oElevation;
    txtElevation->setText(PlainNumberText(m_elevation));
    DisplayLongitude();
    TxtTZ->setText(PlainNumberText(host.ObserverTimeZone()));
    txtSCTZ->setText(PlainNumberText(ModuleHorizel::SystemClockTZ));
    // Must follow the line that fills txtSCTZ: setting the tick runs chkDetectTZ_Click(), which
    // replaces the stored clock zone with the detected one. If the host's flag is off, the box
    // does not change, no signal comes and the stored zone stays.
    chkDetectTZ->setChecked(host.DetectTZ());
    txtLocation->setText(m_observer.oBLocation);
    LBLObFileName->setText(QStringLiteral("Observer File: ") + host.ObserverFileName());
    m_fileName = host.ObserverFileName();
    ListDST->clear();
    ListDST->addItems(DSTRules::DSTRuleTable());
    selectRule(m_observer.oDSTRule);
}

void FormObserver::prepareFirstUse()
{
    // toggled is sent only when the tick changes. A box already ticked therefore needs the direct
    // call, while ticking an empty one runs the same handler through the signal; either way the
    // zone is detected once.
    if (chkDetectTZ->isChecked())
        chkDetectTZ_Click();
    else
        chkDetectTZ->setChecked(true);
    ChkMakeDefault->setChecked(true);
    // The disabled button is also the mark that reject() tests, so enabling it again would let the
    // form be dismissed.
    CmdCancel->setEnabled(false);
    m_firstUse = true;
}

// Escape and the window's close box come through here as well as the Cancel button, so disabling
// the button alone would not keep the form open.
void FormObserver::reject()
{
    // The first-use form must be confirmed with OK.
    if (!CmdCancel->isEnabled())
        return;
    QDialog::reject();
}

QString FormObserver::observerFolder() const
{
    return Platform::programPath(QStringLiteral("Observer"));
}

void FormObserver::selectRule(int row)
{
    // A row outside the list clears the selection and leaves m_rule as it was. With 13 rules, row
    // 12 selects the last one and row 13 selects none.
    if (row < 0 || row >= ListDST->count())
        row = -1;
    ListDST->setCurrentRow(row);
    if (row >= 0)
        m_rule = row;
}

void FormObserver::DisplayLongitude()
{
    // The text is made from m_longitude and the host's flag; the stored number is the same
    // whichever direction is shown.
    TxtLng->setText(ObserverChecks::longitudeText(m_longitude, m_observer.host().DisplayWest()));
}

bool FormObserver::CheckValues()
{
    const ObserverChecks::Result r =
        ObserverChecks::CheckValues(Txtlat->text(), TxtLng->text(), m_observer.host().DisplayWest(),
                                    TxtTZ->text(), txtSCTZ->text(), txtElevation->text());
    // Latitude and longitude are taken over whenever they could be read, even if the check as a
    // whole fails; the elevation is taken only on success.
    if (r.latitude)
        m_latitude = *r.latitude;
    if (r.longitudeWest)
        m_longitude = *r.longitudeWest;
    if (!r.ok) {
        Platform::prompter().message(r.message, Platform::MsgButtons::Ok, Platform::MsgIcon::None,
                                     r.title);
        return false;
    }
    // Read without a test, so a result marked ok must carry an elevation.
    m_elevation = *r.elevation;
    txtElevation->setText(r.elevationText);
    return true;
}

bool FormObserver::UpdateValues()
{
    // Nothing is handed on before the check has passed, so a refused box leaves the host's and the
    // ObserverWindow's values as they were, and CmdOK_Click() keeps the dialog open.
    if (!CheckValues())
        return false;
    ObserverHost &host = m_observer.host();
    host.ObserverLongitude() = m_longitude;
    host.ObserverLatitude() = m_latitude;
    m_observer.oElevation = m_elevation;
    host.ObserverTimeZone() = LeadingNumber(TxtTZ->text());
    ModuleHorizel::SystemClockTZ = LeadingNumber(txtSCTZ->text());
    m_observer.oBLocation = txtLocation->text();
    m_observer.oDSTRule = static_cast<qint16>(m_rule);
    host.DetectTZ() = chkDetectTZ->isChecked();
    host.ObserverFileName() = m_fileName;
    // Keeping as default writes the observer file and the settings. Without that tick, a first use
    // writes only the file, and only when it is the default one; the names are compared as
    // QFileInfo so that two spellings of one path can match.
    if (ChkMakeDefault->isChecked()) {
        SaveAsDefault();
    } else if (m_firstUse && QFileInfo(m_fileName) == QFileInfo(defaultObserverFile())) {
        // The place confirmed at the first start is what the next start must find.
        writeObserverFile(m_fileName);
    }
    // Set only when a horizon file was named in this dialog, by a loaded observer file or during
    // Save; otherwise the host is not asked to load one.
    if (!m_horizonPath.isEmpty())
        host.LoadHorizonFile(m_horizonPath);
    return true;
}

void FormObserver::SaveAsDefault()
{
    // The start-up reads the location from the default observer file, so the location
    // kept as default goes into that file as well as its name into the settings.
    writeObserverFile(m_fileName);
    Platform::SaveSetting(kApp, kSettings, QStringLiteral("ObserverFileName"), m_fileName);
    Platform::SaveSetting(kApp, kSettings, QStringLiteral("SystemClockTZ"), txtSCTZ->text());
    ModuleHorizel::SystemClockTZ = LeadingNumber(txtSCTZ->text());
    // Taken from the host because cmdEW_Click() changes the flag there directly, whereas the
    // detect flag below is read from its box.
    Platform::SaveSetting(kApp, kSettings, QStringLiteral("DisplayWest"),
                          flagText(m_observer.host().DisplayWest()));
    Platform::SaveSetting(kApp, kSettings, QStringLiteral("ObserverElevation"),
                          txtElevation->text());
    Platform::SaveSetting(kApp, kSettings, QStringLiteral("DetectTZ"),
                          flagText(chkDetectTZ->isChecked()));
}

void FormObserver::CmdOK_Click()
{
    if (UpdateValues())
        accept();
}

void FormObserver::CmdApply_Click()
{
    UpdateValues();
}

void FormObserver::CmdCancel_Click()
{
    reject();
}

void FormObserver::CmdLoad_Click()
{
    const QString chosen = Platform::prompter().openFileName(QStringLiteral("Load Observer File"),
                                                             observerFolder(), kObsFilter);
    if (chosen.isEmpty())
        return;
    // Set before LoadOb(), which shows this name in the label and puts the host's name back if the
    // file cannot be read. The host itself keeps its old name until UpdateValues().
    m_fileName = chosen;
    LoadOb(chosen);
}

void FormObserver::LoadOb(const QString &path)
{
    // The horizon file goes with the observer file that named it, so the earlier one is dropped
    // before the new file is read.
    m_horizonPath.clear();
    QStringList values;
    QString error;
    ObserverFile::Observer read;
    // Decoding runs only if reading succeeded, and both work on local values. On a failure the
    // boxes still show what they showed before.
    if (!ObserverFile::readValues(path, &values, &error) ||
        !ObserverFile::decodeValues(values, &read, &error)) {
        Platform::prompter().message(
            QStringLiteral("There was an error loading the observer file:\r\n") + path +
                QStringLiteral("\r\n") + error,
            Platform::MsgButtons::Ok);
        m_fileName = m_observer.host().ObserverFileName();
        return;
    }

    if (read.horizonFile.size() >= kMinHorizonPathLength &&
        FileRoutines::FileExists(read.horizonFile))
        m_horizonPath = read.horizonFile;

    // A line left out keeps what the dialog holds for it.
    using namespace ObserverFile;
    // The location is the exception to the rule above: it is replaced without asking took().
    txtLocation->setText(read.location);
    if (read.took(kLatitudeLine)) {
        m_latitude = read.latitude;
        Txtlat->setText(LatLng::FormatLatDMS(m_latitude));
    }
    if (read.took(kElevationLine)) {
        m_elevation = read.elevation;
        txtElevation->setText(PlainNumberText(m_elevation));
    }
    if (read.took(kLongitudeLine)) {
        m_longitude = read.longitude;
        DisplayLongitude();
    }
    if (read.took(kTimeZoneLine))
        TxtTZ->setText(PlainNumberText(read.timeZone));
    if (read.took(kRuleLine)) {
        // The file's rule may be a fraction: 2.6 selects row 3.
        m_rule = roundToInt(read.rule);
        selectRule(m_rule);
    }
    LBLObFileName->setText(QStringLiteral("Observer File: ") + m_fileName);
    // Comes last, so that the boxes already show the outcome when the message lists what was left
    // out.
    if (!read.leftOut.isEmpty())
        Platform::prompter().message(leftOutMessage(path, read), Platform::MsgButtons::Ok);
}

void FormObserver::CmdSave_Click()
{
    ObserverHost &host = m_observer.host();
    const QString current = host.ObserverFileName();
    // The dialog starts in the current file's folder (normally Observer) and proposes
    // its bare name there.
    QString folder = FileRoutines::PathOnly(current);
    // Separators at the end are cut, "C:/obs/" becoming "C:/obs". The size test keeps a lone "/"
    // from being cut to nothing.
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith('\\')))
        folder.chop(1);
    // Covers a current name without a folder as well as a folder that is no longer there.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = observerFolder();
    QString chosen =
        Platform::prompter().saveFileName(QStringLiteral("Save Observer File"), folder, kObsFilter,
                                          FileRoutines::FileNameOnly(current));
    if (chosen.isEmpty())
        return;
    chosen = withDefaultExtension(chosen, QStringLiteral(".obs"));
    // SaveoB() takes its target from the host, so the name must be stored before that call.
    host.ObserverFileName() = chosen;

    const Platform::MsgResult withHorizon = Platform::prompter().message(
        QStringLiteral("Do you want to associate a Horizon file with this observer?"),
        Platform::MsgButtons::YesNo, Platform::MsgIcon::Question,
        QStringLiteral("Horizon File Option"));
    if (withHorizon == Platform::MsgResult::Yes) {
        const QString horizon = Platform::prompter().openFileName(
            QStringLiteral("Select Horizon File"),
            m_horizonPath.isEmpty() ? Platform::programPath(QStringLiteral("Horizons"))
                                    : m_horizonPath,
            kHorizonFilter);
        // Leaving this dialog without a choice ends the save before SaveoB(), so no observer file
        // is written.
        if (horizon.isEmpty())
            return;
        m_horizonPath = horizon;
    } else {
        m_horizonPath.clear();
    }
    SaveoB();
}

void FormObserver::SaveoB()
{
    // Also refreshes m_latitude and m_longitude, which writeObserverFile() writes in place of the
    // box texts.
    if (!CheckValues())
        return;
    // writeObserverFile() writes rule 0 when no row is selected; selecting row 0 first makes the
    // dialog show what the file will hold.
    if (ListDST->currentRow() < 0)
        selectRule(0);
    // The horizon question has just been answered: no horizon file means none.
    writeObserverFile(m_observer.host().ObserverFileName(), false);
}

// Writes the dialog's values to `path` and reports a failure itself, so callers need no message of
// their own. The coordinates come from the members, so CheckValues() must have run first, as it
// has in UpdateValues() and SaveoB().
bool FormObserver::writeObserverFile(const QString &path, bool keepFileHorizon)
{
    QString horizon = m_horizonPath;
    // The file is written with a full set of values, so a horizon entry it already holds would be
    // lost unless read back first. Index 5 is the horizon's place in the array below. SaveoB()
    // passes false because there an empty path means that no horizon file is wanted.
    if (horizon.isEmpty() && keepFileHorizon) {
        QStringList old;
        QString ignored;
        if (ObserverFile::readValues(path, &old, &ignored) && old.size() > 5)
            horizon = old.at(5);
    }
    const int row = ListDST->currentRow() < 0 ? 0 : ListDST->currentRow();
    // The order is the file's line order and must agree with what LoadOb() gets back through
    // ObserverFile: latitude, longitude, zone, location, rule, horizon, elevation. The longitude
    // is written west-positive even when the box shows east.
    const std::array<QString, ObserverFile::kValueCount> values{
        PlainNumberText(m_latitude), PlainNumberText(m_longitude), TxtTZ->text(),
        txtLocation->text(),         PlainNumberText(row),         horizon,
        txtElevation->text(),
    };
    QString error;
    if (ObserverFile::writeValues(path, values, &error))
        return true;
    Platform::prompter().message(
        QStringLiteral("An error occured while trying to save the observer file.\r\n") + path +
            QStringLiteral("\r\n") + error,
        Platform::MsgButtons::Ok, Platform::MsgIcon::Critical, QStringLiteral("Save Error"));
    return false;
}

QString FormObserver::defaultObserverFile()
{
    return Platform::programPath(QStringLiteral("Observer/default.obs"));
}

void FormObserver::cmdEW_Click()
{
    // A reference into the host, so the switch takes effect there at once, without waiting for
    // Apply or OK. The old value is copied first because the branch below needs it after the flip.
    bool &west = m_observer.host().DisplayWest();
    const bool wasWest = west;
    west = !west;
    if (wasWest) {
        cmdEW->setText(QStringLiteral("E"));
        TxtLng->setToolTip(kEastTip);
    } else {
        cmdEW->setText(QStringLiteral("W"));
        TxtLng->setToolTip(kWestTip);
    }
    DisplayLongitude();
}

void FormObserver::chkDetectTZ_Click()
{
    // Clearing the tick leaves the zone text alone, so the detected value can serve as a start for
    // typing. An empty m_systemZone counts as zone 0.
    if (chkDetectTZ->isChecked())
        txtSCTZ->setText(PlainNumberText(m_systemZone ? m_systemZone() : 0.0));
}

void FormObserver::ListDST_Click()
{
    const int row = ListDST->currentRow();
    // Row -1 means that nothing is selected, as after clearing the list; m_rule then keeps the
    // last real choice.
    if (row >= 0)
        m_rule = row;
}

void FormObserver::CmdCities_Click()
{
    ListRegions->clear();
    // A missing or unreadable city file gives no names, and the list then opens empty.
    ListRegions->addItems(CityList::regions(m_cityListPath));
    ListRegions->show();
    LBLRegions->show();
}

void FormObserver::ListRegions_Click()
{
    const QListWidgetItem *item = ListRegions->currentItem();
    if (!item)
        return;
    m_region = item->text();
    ListCities->clear();
    // The file is read again here. If the region can no longer be found, the city list has been
    // emptied and is not filled or shown anew.
    const auto cities = CityList::cities(m_cityListPath, m_region);
    if (!cities)
        return;
    ListCities->addItems(*cities);
    ListCities->show();
    LBLCities->show();
}

void FormObserver::ListCities_Click()
{
    const QListWidgetItem *item = ListCities->currentItem();
    if (!item)
        return;
    const QString chosen = item->text();
    // The cancel entry and a line that lookup() cannot resolve both leave the boxes unchanged; the
    // picker closes in either case.
    if (chosen != CityList::kCancelEntry) {
        if (const auto city = CityList::lookup(m_cityListPath, chosen)) {
            m_latitude = city->latitude;
            Txtlat->setText(LatLng::FormatLatDMS(m_latitude));
            // The list is west-positive like m_longitude, so nothing is converted: 10 degrees east
            // stands there as 350.
            m_longitude = city->longitudeWest;
            DisplayLongitude();
            TxtTZ->setText(city->timeZoneText);
            selectRule(city->rule);
            txtLocation->setText(chosen);
        }
    }
    // Last, because clearing the list deletes the item that was clicked.
    closePicker();
}

void FormObserver::closePicker()
{
    ListRegions->hide();
    ListCities->hide();
    LBLRegions->hide();
    LBLCities->hide();
    ListRegions->clear();
    ListCities->clear();
}

void FormObserver::mapMouseMove(double x, double y)
{
    const auto p = WorldMap::positionAt(x, y);
    // Off the map the last position on it is kept, both in the text and for the right-click and
    // double-click actions.
    if (!p)
        return;
    m_pointerLatitude = p->latitude;
    m_pointerLongitude = p->longitudeWest;
    LBLLatLng->setText(WorldMap::positionText(*p, m_observer.host().DisplayWest()));
    LBLLatLng->adjustSize();
    LBLLatLng->show();
}

void FormObserver::mapRightButtonDown()
{
    // Fills the boxes only; m_latitude and m_longitude follow when CheckValues() reads the texts.
    Txtlat->setText(LatLng::FormatLatDMS(m_pointerLatitude));
    TxtLng->setText(
        ObserverChecks::longitudeText(m_pointerLongitude, m_observer.host().DisplayWest()));
}

void FormObserver::mapDblClick()
{
    Internet::ShowMapAt(m_pointerLatitude, m_pointerLongitude);
}

void FormObserver::Label1_DblClick()
{
    // Uses the stored position, not the text in the boxes, so typing shows up here only after a
    // check has taken it over.
    Internet::ShowMapAt(m_latitude, m_longitude);
}

void FormObserver::LBLLNG_DblClick()
{
    Internet::ShowMapAt(m_latitude, m_longitude);
}

void FormObserver::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    // Drawn after the base class so that the background does not cover it. The picture starts at
    // 0,0, which lets the mouse handlers pass window positions to the map without an offset.
    p.drawImage(0, 0, m_map);
}

void FormObserver::mouseMoveEvent(QMouseEvent *event)
{
    mapMouseMove(event->position().x(), event->position().y());
    QDialog::mouseMoveEvent(event);
}

void FormObserver::mousePressEvent(QMouseEvent *event)
{
    // The position is renewed before the button is looked at, so a right-click takes the point
    // under it even if no move event came first.
    mapMouseMove(event->position().x(), event->position().y());
    if (event->button() == Qt::RightButton)
        mapRightButtonDown();
    QDialog::mousePressEvent(event);
}

void FormObserver::mouseDoubleClickEvent(QMouseEvent *event)
{
    // As with a press, the pointer position has to be current before the map opens there.
    mapMouseMove(event->position().x(), event->position().y());
    mapDblClick();
    QDialog::mouseDoubleClickEvent(event);
}

bool FormObserver::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Label1) {
            Label1_DblClick();
            // Returning true stops the event here. Otherwise it could pass on from the label to
            // the dialog, whose own double-click handler would open another map at the pointer
            // position.
            return true;
        }
        if (watched == LBLLNG) {
            LBLLNG_DblClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
