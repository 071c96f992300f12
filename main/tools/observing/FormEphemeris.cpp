/*
 * Lets the user load a table of ephemeris points and choose how they are drawn: size, colour, fill
 * and time labels. The constructor fills the widgets from the caller's display settings and lists
 * the points already held, or loads the remembered file when there are none. Loading replaces the
 * caller's points at once and may change the widgets, while most display settings reach the caller
 * on OK. Saving as defaults is a separate path that writes the settings store and, if the user
 * agrees, the ephemeris file itself.
 */
#include "observing/FormEphemeris.h"

#include "astrotext/AngleText.h"
#include "dialogs/ColorNumber.h"
#include "observing/EphemerisTable.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "skymap/layers/sky/SkyDrawing.h"
#include "text/CheckedNumber.h"
#include "text/FileRoutines.h"
#include "text/NumberText.h"
#include "web/Internet.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Application and section under which cmdSave_Click stores the defaults. Values saved earlier stay
// under the old names if either is changed.
const QString kApp = QStringLiteral("Horizel1");
const QString kSection = QStringLiteral("Settings");
const QString kCrLf = QStringLiteral("\r\n");
const QString kHorizons = QStringLiteral("https://ssd.jpl.nasa.gov/horizons.cgi");

void say(const QString &text)
{
    Platform::prompter().message(text);
}

} // namespace

// The display, the points and the cancelled flag belong to the caller and must outlive the dialog,
// which writes to them while it is open.
FormEphemeris::FormEphemeris(EphemerisDisplay &display, QVector<EphemerisPoint> &points,
                             bool &cancelled, QWidget *parent)
    : QDialog(parent), m_display(display), m_points(points), m_cancelled(cancelled)
{
    setWindowTitle(QStringLiteral("Plot JPL Horizon Ephermeris"));
    auto *layout = new QHBoxLayout(this);

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Ephemeris Points    Date/Time |  RA  |   DECL")));
    List1 = new QListWidget;
    List1->setMinimumWidth(360);
    left->addWidget(List1, 1);
    left->addWidget(new QLabel(QStringLiteral("Ephemeris File:")));
    txtFile = new QLineEdit;
    left->addWidget(txtFile);
    auto *fileButtons = new QHBoxLayout;
    cmdBrowse = new QPushButton(QStringLiteral("&Browse"));
    cmdLoad = new QPushButton(QStringLiteral("&Load"));
    fileButtons->addWidget(cmdBrowse);
    fileButtons->addWidget(cmdLoad);
    left->addLayout(fileButtons);
    cmdJPL = new QPushButton(QStringLiteral("Visit JPL Ephemeris Web Site"));
    left->addWidget(cmdJPL);
    layout->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    auto *form = new QFormLayout;
    txtSize = new QLineEdit;
    form->addRow(QStringLiteral("Point Size in pixels:"), txtSize);
    right->addLayout(form);
    auto *colourRow = new QHBoxLayout;
    LBLColor = new QLabel;
    LBLColor->setFixedSize(40, 20);
    LBLColor->setFrameShape(QFrame::Box);
    // Without this the label would not paint the Window colour that setColour puts in its palette.
    LBLColor->setAutoFillBackground(true);
    // A QLabel has no clicked signal, so eventFilter watches the swatch for mouse events.
    LBLColor->installEventFilter(this);
    cmdColor = new QPushButton(QStringLiteral("&Point Color"));
    colourRow->addWidget(LBLColor);
    colourRow->addWidget(cmdColor);
    right->addLayout(colourRow);
    chkFill = new QCheckBox(QStringLiteral("Fill Point"));
    right->addWidget(chkFill);

    Frame1 = new QGroupBox(QStringLiteral("Time Labels"));
    auto *frame = new QGridLayout(Frame1);
    frame->addWidget(new QLabel(QStringLiteral("Interval")), 0, 0);
    txtInterval = new QLineEdit;
    txtInterval->setToolTip(
        QStringLiteral("Time interval between labeled points. 0 = no time labels drawn."));
    frame->addWidget(txtInterval, 0, 1);
    OptDays = new QRadioButton(QStringLiteral("Days"));
    OptDays->setToolTip(QStringLiteral("The interval value is in days."));
    OptMinutes = new QRadioButton(QStringLiteral("Minutes"));
    OptMinutes->setToolTip(QStringLiteral("The interval value is in minutes."));
    frame->addWidget(OptDays, 1, 0);
    frame->addWidget(OptMinutes, 1, 1);
    frame->addWidget(new QLabel(QStringLiteral("Format:")), 2, 0);
    ListFormat = new QListWidget;
    ListFormat->setMaximumHeight(120);
    frame->addWidget(ListFormat, 2, 1);
    right->addWidget(Frame1);

    cmdSave = new QPushButton(QStringLiteral("&Save as Defaults"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"));
    cmdOK = new QPushButton(QStringLiteral("&OK"));
    right->addWidget(cmdSave);
    right->addStretch();
    right->addWidget(cmdCancel);
    right->addWidget(cmdOK);
    layout->addLayout(right);

    connect(cmdBrowse, &QPushButton::clicked, this, &FormEphemeris::cmdBrowse_Click);
    connect(cmdLoad, &QPushButton::clicked, this, &FormEphemeris::cmdLoad_Click);
    connect(cmdJPL, &QPushButton::clicked, this, &FormEphemeris::cmdJPL_Click);
    connect(cmdColor, &QPushButton::clicked, this, &FormEphemeris::cmdColor_Click);
    connect(cmdSave, &QPushButton::clicked, this, &FormEphemeris::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FormEphemeris::cmdCancel_Click);
    connect(cmdOK, &QPushButton::clicked, this, &FormEphemeris::cmdOK_Click);

    // Form_Load
    m_path = m_display.EphemerisFile;
    txtSize->setText(PlainNumberText(m_display.EphemerisPointSize));
    chkFill->setChecked(m_display.EphemerisFill);
    OptDays->setChecked(m_display.EphemerisLabelDays);
    OptMinutes->setChecked(!m_display.EphemerisLabelDays);
    // The interval is held in days in either mode and is converted just for display: 0.25 days
    // shows as 360 minutes.
    txtInterval->setText(PlainNumberText(m_display.EphemerisLabelDays
                                             ? m_display.EphemerisLabelInterval
                                             : m_display.EphemerisLabelInterval * 1440.0));
    setColour(m_display.EphemerisColor);
    txtFile->setText(m_path);

    const QString df = m_display.DateFormat;
    // The first entries are cut from the user's date pattern, so they follow its order: DD/MM/YYYY
    // gives DD/MM/YY and DD/MM, and the same again with the time.
    ListFormat->addItems(
        {df.left(8), df.left(5), QStringLiteral("MM/YY"), df.left(8) + QStringLiteral(" HH:nn"),
         df.left(5) + QStringLiteral(" HH:nn"), QStringLiteral("YY"), QStringLiteral("YYYY"),
         QStringLiteral("DD"), QStringLiteral("MM"), QStringLiteral("HH:nn")});
    // Row 0 stays selected when the stored label format is not in the list.
    int selected = 0;
    for (int i = 0; i < ListFormat->count(); ++i)
        if (ListFormat->item(i)->text() == m_display.EphemerisLabelFormat)
            selected = i;
    ListFormat->setCurrentRow(selected);

    List1->clear();
    // Entry 0 is a placeholder and real points start at index 1, so a size of 1 means none are
    // loaded. This has to come after the widgets are filled, because LoadEphem overwrites them
    // with the settings found in the file.
    if (m_points.size() > 1) {
        for (qsizetype i = 1; i < m_points.size(); ++i)
            addPointLine(m_points[i]);
    } else if (!m_path.isEmpty()) {
        LoadEphem(m_path);
    }
}

bool FormEphemeris::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LBLColor && (event->type() == QEvent::MouseButtonRelease ||
                                event->type() == QEvent::MouseButtonDblClick)) {
        cmdColor_Click();
        // The event is used up here and does not go on to the label.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Keeps the number that is saved and the swatch on screen in step; change the colour through here
// and not through m_colour alone.
void FormEphemeris::setColour(qint32 colour)
{
    m_colour = colour;
    QPalette pal = LBLColor->palette();
    pal.setColor(QPalette::Window, ColorNumber::toColor(colour));
    LBLColor->setPalette(pal);
}

QString FormEphemeris::selectedFormat() const
{
    const QListWidgetItem *item = ListFormat->currentItem();
    // An empty string stands for no selected row.
    return item ? item->text() : QString();
}

void FormEphemeris::addPointLine(const EphemerisPoint &p)
{
    List1->addItem(SkyMap::formatDatePattern(p.DateTime, m_display.DateFormat) +
                   QStringLiteral("  ") +
                   SkyMap::formatDatePattern(p.DateTime, QStringLiteral("HH:nn:ss")) +
                   QStringLiteral("  |  ") + ModuleHorizel::FormatRA(p.RA) +
                   QStringLiteral("  |  ") + ModuleHorizel::FormatDEC(p.Dec));
}

// Reads and parses the file, moves its display settings into the widgets, then replaces the points
// and their list. Returns true only when the parser calls the table complete; after a partial read
// the points found are still kept and shown, but m_path stays at the earlier file.
bool FormEphemeris::LoadEphem(const QString &path)
{
    // The old points go before the file is opened, leaving just the placeholder. If the open
    // fails, the caller therefore has no points and the closing message reports 0.
    m_points = {EphemerisPoint{}};
    List1->clear();
    bool complete = false;
    int skipped = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        say(QStringLiteral("Error loading:") + kCrLf + kCrLf + path + file.errorString());
    } else {
        const QByteArray bytes = file.readAll();
        file.close();
        const EphemerisTable::LoadResult r =
            EphemerisTable::parse(EphemerisTable::splitLines(Platform::Cp1252::decode(bytes)));
        // Each setting is optional: one that the file does not give leaves its widget as it was.
        const EphemerisTable::DisplayParams &params = r.params;
        if (params.pointSize)
            txtSize->setText(*params.pointSize);
        if (params.colour)
            setColour(*params.colour);
        if (params.fill)
            chkFill->setChecked(*params.fill);
        if (params.labelDays) {
            OptDays->setChecked(*params.labelDays);
            OptMinutes->setChecked(!*params.labelDays);
        }
        if (params.interval)
            txtInterval->setText(*params.interval);
        if (params.labelFormat) {
            // Goes to the caller's settings straight away, without waiting for OK. If the list has
            // no such entry the selected row stays, and OK then stores that row's text instead.
            m_display.EphemerisLabelFormat = *params.labelFormat;
            for (int i = 0; i < ListFormat->count(); ++i) {
                if (ListFormat->item(i)->text() == *params.labelFormat) {
                    ListFormat->setCurrentRow(i);
                    break;
                }
            }
        }
        if (!params.refused.isEmpty())
            say(params.refused);
        if (!r.error.isEmpty())
            say(r.error);
        m_points = r.points;
        for (qsizetype i = 1; i < m_points.size(); ++i)
            addPointLine(m_points[i]);
        complete = r.complete;
        skipped = r.skipped;
        // AppendParams rewrites the file named by m_path, so it moves on only after a complete
        // load.
        if (complete)
            m_path = path;
    }
    // The placeholder at index 0 is not counted: a size of 31 reports 30 points.
    QString loaded = PlainNumberText(static_cast<double>(m_points.size() - 1)) +
                     QStringLiteral(" ephemeris points were loaded.");
    if (skipped > 0)
        loaded +=
            kCrLf + PlainNumberText(skipped) +
            QStringLiteral(" data lines were skipped: their time, RA or Dec is not a number.");
    say(loaded);
    return complete;
}

// Rewrites the ephemeris file with the current widget values as parameter lines, so that a later
// LoadEphem can restore them. It works on m_path, not on the name typed in the box, and does
// nothing when that file is unset or gone.
void FormEphemeris::AppendParams()
{
    if (m_path.isEmpty() || !FileRoutines::FileExists(m_path))
        return;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        say(QStringLiteral("The display settings could not be saved with the ephemeris file:") +
            kCrLf + m_path + kCrLf + file.errorString());
        return;
    }
    const QString text = Platform::Cp1252::decode(file.readAll());
    // Closed before the same path is written again below, as an open handle can block replacing a
    // file on Windows.
    file.close();
    const std::optional<QStringList> lines = EphemerisTable::withParameterLines(
        EphemerisTable::splitLines(text),
        EphemerisTable::parameterLines(txtSize->text(), m_colour, chkFill->isChecked(),
                                       OptDays->isChecked(), txtInterval->text(),
                                       selectedFormat()));
    // With no lines to write, the file is left untouched.
    if (!lines)
        return;
    // The file keeps its own line ends.
    const QString eol =
        text.contains(kCrLf) || !text.contains(QLatin1Char('\n')) ? kCrLf : QStringLiteral("\n");
    QString error;
    if (!Platform::writeFileAtomically(m_path, Platform::Cp1252::encode(lines->join(eol) + eol),
                                       &error))
        say(QStringLiteral("The display settings could not be saved with the ephemeris file:") +
            kCrLf + error);
}

void FormEphemeris::cmdBrowse_Click()
{
    const QString path = Platform::prompter().openFileName(
        QStringLiteral("Load Ephemeris File"), Platform::programPath(QStringLiteral("Ephemeris")),
        QStringLiteral("All files (*)"));
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    // The table is read with either line end as it stands; the user's file is not
    // rewritten for it.
    if (LoadEphem(path))
        txtFile->setText(path);
}

void FormEphemeris::cmdLoad_Click()
{
    const QString name = txtFile->text();
    // Trimming serves the blank test alone; the name is then used exactly as typed.
    if (name.trimmed().isEmpty()) {
        say(QStringLiteral("No file specified"));
        return;
    }
    if (FileRoutines::FileExists(name))
        LoadEphem(name);
    else
        say(QStringLiteral("File not found:") + kCrLf + kCrLf + name);
}

void FormEphemeris::cmdColor_Click()
{
    const std::optional<QColor> chosen = Platform::prompter().color(
        ColorNumber::toColor(m_colour), QStringLiteral("Select color of ephermeris points"));
    // No value means the colour dialog was cancelled, and the old colour stays.
    if (chosen)
        setColour(ColorNumber::fromColor(*chosen));
}

void FormEphemeris::cmdJPL_Click()
{
    Internet::ShellOpen(kHorizons);
}

void FormEphemeris::cmdOK_Click()
{
    // The point size (pixels) and the label interval (days) go into the settings file,
    // which holds sizes within 10000 and intervals within a million days: a value beyond
    // is refused here and the window stays open.
    QString why;
    // The limit is a million days in the unit chosen, so in minutes it becomes 1.44e9.
    const NumberField intervalField{u"Label Interval",
                                    -1.0e6 * (OptDays->isChecked() ? 1.0 : 1440.0),
                                    1.0e6 * (OptDays->isChecked() ? 1.0 : 1440.0)};
    // Both fields are checked before the settings below are written, so a refused value changes
    // none of them. The first failure ends the test, and its reason is the one shown.
    if (!ReadNumberField(txtSize->text(), {u"Point Size", -1.0e4, 1.0e4}, &why) ||
        !ReadNumberField(txtInterval->text(), intervalField, &why)) {
        say(why);
        return;
    }
    m_display.EphemerisColor = m_colour;
    m_display.EphemerisFile = txtFile->text();
    m_display.EphemerisLabelDays = OptDays->isChecked();
    double interval = LeadingNumber(txtInterval->text());
    // Back to days for storage, the reverse of the constructor: 360 minutes become 0.25.
    if (!OptDays->isChecked())
        interval /= 1440.0;
    // The range check lets negative numbers through; they become 0 here, which means no time
    // labels.
    m_display.EphemerisLabelInterval = interval < 0.0 ? 0.0 : interval;
    m_display.EphemerisLabelFormat = selectedFormat();
    m_display.EphemerisPointSize = LeadingNumber(txtSize->text());
    m_display.EphemerisFill = chkFill->isChecked();
    // The flag is only ever cleared, so the caller has to set it to true before opening the dialog
    // to tell OK from Cancel or a closed window. It is cleared ahead of accept so that it is
    // already right when the dialog finishes.
    m_cancelled = false;
    accept();
}

// Leaves the cancelled flag as the caller set it. Points loaded meanwhile are not put back.
void FormEphemeris::cmdCancel_Click()
{
    reject();
}

// The question concerns the ephemeris file alone: the defaults below are stored whether the answer
// is yes or no. The dialog stays open and the caller's settings are not touched.
void FormEphemeris::cmdSave_Click()
{
    if (Platform::prompter().message(QStringLiteral("Do you want to save the current display") +
                                         kCrLf +
                                         QStringLiteral("settings with the ephemeris file?"),
                                     Platform::MsgButtons::YesNo) == Platform::MsgResult::Yes)
        AppendParams();
    const auto save = [](const char *key, const QString &value) {
        Platform::SaveSetting(kApp, kSection, QString::fromLatin1(key), value);
    };
    // Stores the file of the last complete load or, before one, the path the dialog started with,
    // even if another name has been typed in the box.
    save("EphemerisFile", m_path);
    save("EphemerisPointSize", txtSize->text());
    save("EphemerisFill", chkFill->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    save("EphemerisLabelDays",
         OptDays->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    // Stored in days whichever unit is chosen, to match what the constructor expects: 90 minutes
    // are saved as 0.0625, while a value in days is saved as typed.
    save("EphemerisLabelInterval",
         OptDays->isChecked() ? txtInterval->text()
                              : GeneralNumberText(LeadingNumber(txtInterval->text()) / 1440.0));
    save("EphemerisColor", QString::number(m_colour));
    save("EphemerisLabelFormat", selectedFormat());
}
