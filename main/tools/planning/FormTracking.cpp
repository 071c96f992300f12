/*
 * Builds the tracking window and turns its boxes into a list and a chart of one object's path
 * across the sky. Construction ends in Form_Load, which fills the boxes from the stored settings
 * and the caller's inputs. TrackSource then checks the boxes, stores them, sets the chart's scale,
 * paints background and grid, and plots and lists the steps that TrackingSteps::compute returns.
 * The list widget holds the finished rows, and both saving and printing read them back from it.
 * Site values come from the m_site callback when they are needed; only the zone is remembered, to
 * notice when it changes.
 */
#include "planning/FormTracking.h"

#include "planning/FormTrackingFile.h"
#include "planning/PlanningCommon.h"

#include "astro/DateTimeValue.h"
#include "astrotext/AngleText.h"
#include "astrotext/NumberPicture.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/ScreenFit.h"
#include "text/CheckedNumber.h"
#include "text/NumberText.h"
#include "toolwindow/PictureBox.h"
#include "toolwindow/TextTableFile.h"
#include "toolwindow/ToolColor.h"
#include "toolwindow/ToolPrinter.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The stored text has a leading blank; Form_Load reads it back as a number and ticks the box for
// anything but zero, so the text must stay numeric.
QString checkText(const QCheckBox *box)
{
    return box->isChecked() ? QStringLiteral(" 1") : QStringLiteral(" 0");
}

// Blue deepens towards the zenith: elevation 90 gives 255 - 90 = 165 and the horizon gives 255.
// Both callers stop at elevation 0, which keeps the blue part from passing 255.
QColor gradientColor(double y)
{
    return ToolColor::fromBGR(ToolColor::RGB(25, 25, 255 - ToInteger<int>(std::round(y))));
}

} // namespace

// The site callback must be callable from the start, because Form_Load calls it before the
// constructor returns. An empty std::function would throw there.
FormTracking::FormTracking(const TrackingInputs &inputs, std::function<TrackingSite()> site,
                           QWidget *parent)
    : QWidget(parent, Qt::Window), m_site(std::move(site))
{
    setObjectName(QStringLiteral("FormTracking"));
    // Closing destroys the object, and the Exit action closes too, so the window must be created
    // with new and a pointer kept elsewhere is dead once it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    // Without tracking, Qt sends move events only while a button is held, and mouseMoveEvent could
    // not clear the readout as the pointer passes over the form.
    setMouseTracking(true);

    auto *menuBar = new QMenuBar(this);
    QMenu *file = menuBar->addMenu(QStringLiteral("&File"));
    mnuSave = file->addAction(QStringLiteral("&Save"));
    mnuPrint = file->addAction(QStringLiteral("&Print"));
    mnuOutPutOptions = file->addAction(QStringLiteral("&Output Options"));
    mnuExit = file->addAction(QStringLiteral("E&xit"));
    connect(mnuSave, &QAction::triggered, this, &FormTracking::mnuSave_Click);
    connect(mnuPrint, &QAction::triggered, this, &FormTracking::mnuPrint_Click);
    connect(mnuOutPutOptions, &QAction::triggered, this, &FormTracking::mnuOutPutOptions_Click);
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);

    txtRA = new QLineEdit(this);
    txtRA->setToolTip(QStringLiteral("RA of object being tracked."));
    txtDec = new QLineEdit(this);
    txtDec->setToolTip(QStringLiteral("Declination of object being tracked."));
    QFont boxFont(QStringLiteral("Arial"));
    boxFont.setPointSizeF(8.25);
    boxFont.setBold(true);
    for (QLineEdit *box : {txtRA, txtDec}) {
        box->setFont(boxFont);
        box->setStyleSheet(
            QStringLiteral("QLineEdit { color: rgb(255,255,192); background: rgb(0,96,96); }"));
    }
    DTPicker1 = new QDateTimeEdit(this);
    // With the UTC spec the picker holds plain digits that no system zone or daylight saving rule
    // shifts. Whether they mean UT or local time is told by the two radio buttons alone.
    DTPicker1->setTimeSpec(Qt::UTC);
    OptGmt = new QRadioButton(QStringLiteral("UT"), this);
    optLocal = new QRadioButton(QStringLiteral("Local Time"), this);
    TxtInterval = new QLineEdit(this);
    TxtInterval->setToolTip(QStringLiteral("Time interval between calculations."));
    TxtDuration = new QLineEdit(this);
    TxtDuration->setToolTip(QStringLiteral("Total duration of table."));
    txtAltMin = new QLineEdit(this);
    txtAltMin->setToolTip(
        QStringLiteral("Output table will not include entries below this elevation."));
    txtAltMax = new QLineEdit(this);
    txtAltMax->setToolTip(
        QStringLiteral("Output table will not include entries above this elevation."));
    chkGrid = new QCheckBox(QStringLiteral("Show Grid"), this);
    chkNorth = new QCheckBox(QStringLiteral("Center North"), this);
    cmdCalc = new QPushButton(QStringLiteral("Calculate Table"), this);
    connect(cmdCalc, &QPushButton::clicked, this, &FormTracking::TrackSource);
    Pic1 = new PictureBox(this);
    Pic1->setObjectName(QStringLiteral("Pic1"));
    Pic1->BackColor = ToolColor::fromBGR(ToolColor::RGB(0, 0, 64));
    // The chart keeps what was drawn at its size, so its size stays.
    Pic1->setFixedSize(540, 240);
    // The chart's Leave event goes to the chart, not to this window, so a filter is needed to see
    // it.
    Pic1->installEventFilter(this);
    connect(Pic1, &PictureBox::MouseMove, this,
            [this](double x, double y, Qt::MouseButtons) { Pic1_MouseMove(x, y); });
    List1 = new QListWidget(this);
    LBLALTAZ = new QLabel(this);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("RA"), this), 0, 0);
    grid->addWidget(txtRA, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Declination"), this), 0, 2);
    grid->addWidget(txtDec, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Start Date / Time "), this), 1, 0);
    grid->addWidget(DTPicker1, 1, 1);
    auto *times = new QHBoxLayout;
    times->addWidget(OptGmt);
    times->addWidget(optLocal);
    grid->addLayout(times, 1, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Interval (mins)"), this), 2, 0);
    grid->addWidget(TxtInterval, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Duration (Hrs)"), this), 2, 2);
    grid->addWidget(TxtDuration, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("Elev. Minimum."), this), 3, 0);
    grid->addWidget(txtAltMin, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Elev. Maximum"), this), 3, 2);
    grid->addWidget(txtAltMax, 3, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkGrid);
    buttons->addWidget(chkNorth);
    buttons->addStretch();
    buttons->addWidget(LBLALTAZ);
    buttons->addWidget(cmdCalc);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(Pic1, 3);
    layout->addWidget(List1, 2);
    Platform::keepOnScreen(*this);

    // Comes last because it writes into the boxes, the picker and the chart made above.
    Form_Load(inputs);
}

void FormTracking::Form_Load(const TrackingInputs &inputs)
{
    const TrackingSite site = m_site();
    // Any order other than exactly "MM/DD/YYYY" shows the day first. The site's pattern can't be
    // passed on as it is, since Qt has its own letters for the parts.
    DTPicker1->setDisplayFormat(site.DateFormat == QLatin1String("MM/DD/YYYY")
                                    ? QStringLiteral("MM/dd/yyyy   HH:mm:ss")
                                    : QStringLiteral("dd/MM/yyyy   HH:mm:ss"));
    // Only a fixed object takes its position from the RA and Dec boxes; for the other bodies they
    // are disabled, and TrackSource does not read them.
    m_body = TrackingSteps::bodyOf(inputs.TrackingTableObject);
    setWindowTitle(TrackingSteps::caption(m_body));
    txtRA->setEnabled(m_body == TrackingSteps::Body::Fixed);
    txtDec->setEnabled(m_body == TrackingSteps::Body::Fixed);
    // The whole part of the value is the day, so floor drops the time: 45000.75 becomes 45000.0,
    // midnight of the picked date.
    setStartTime(std::floor(inputs.DTPick));
    // The starting point from which followSiteZone measures the first zone change.
    m_zone = site.TimeZone;
    OptGmt->setChecked(true);

    // The second argument is the default: north not centred, grid shown, 15 minute steps, 24
    // hours, and elevations 0 to 90.
    chkNorth->setChecked(LeadingNumber(Planning::setting(QStringLiteral("TrackingTableCenterNorth"),
                                                         QStringLiteral("0"))) != 0);
    chkGrid->setChecked(LeadingNumber(Planning::setting(QStringLiteral("TrackingTableGrid"),
                                                        QStringLiteral("1"))) != 0);
    TxtInterval->setText(
        Planning::setting(QStringLiteral("TrackingTableInterval"), QStringLiteral("15")));
    TxtDuration->setText(
        Planning::setting(QStringLiteral("TrackingTableDuration"), QStringLiteral("24")));
    txtAltMin->setText(
        Planning::setting(QStringLiteral("TrackingTableAltMin"), QStringLiteral("0")));
    txtAltMax->setText(
        Planning::setting(QStringLiteral("TrackingTableAltMax"), QStringLiteral("90")));
    // Fills the line template and file name that the options window copies into its boxes, so it
    // must run before that window can be opened.
    ModuleTracking::load();

    txtRA->setText(ModuleHorizel::Hours2HMS(inputs.SelectedRA));
    txtDec->setText(ModuleHorizel::Deg2DMS(inputs.SelectedDec));

    // Before the first calculation the chart spans azimuth 0 to 360 and elevation 90 down to -90.
    // The loop runs from 90 to 0 in half degrees, and the part below the horizon keeps the
    // background colour. At 240 pixels for 180 degrees a pixel is 0.75 degrees, so half-degree
    // lines leave no gaps.
    Pic1->Scale(0, 90, 360, -90);
    Pic1->Cls();
    for (int i = 0; i <= 180; ++i) {
        const double y = 90.0 - 0.5 * i;
        Pic1->Line(0, y, 360, y, gradientColor(y));
    }
}

double FormTracking::startTime() const
{
    return Planning::pickerValue(*DTPicker1);
}

void FormTracking::setStartTime(double t)
{
    Planning::setPickerValue(*DTPicker1, t);
}

// Moves a local start by the change in zone, in days. From zone -10 to -9, 10:00 becomes 11:00,
// and both are 20:00 UT. A start in UT keeps its digits, but m_zone is still updated, so that a
// later change is measured from the right zone.
void FormTracking::followSiteZone()
{
    const double zone = m_site().TimeZone;
    if (zone == m_zone)
        return;
    if (optLocal->isChecked())
        setStartTime(startTime() + (zone - m_zone) / 24.0);
    m_zone = zone;
}

// Uses the zone the site reports at the time of the call, not the remembered m_zone.
double FormTracking::Ctime(double t) const
{
    return TrackingSteps::Ctime(t, OptGmt->isChecked(), m_site().TimeZone);
}

// Paints from yTop downwards and stops at the horizon or at yBottom, whichever is higher. A band
// wholly below the horizon gets no lines, as its first y is already under the limit.
void FormTracking::drawHorizonGradient(double x0, double yTop, double yBottom, double step)
{
    const double lowest = std::max(yBottom, 0.0);
    for (long i = 0;; ++i) {
        // Taken from the index rather than by repeated subtraction, so rounding errors do not add
        // up over hundreds of lines.
        const double y = yTop - static_cast<double>(i) * step;
        // A step of zero, which comes from equal limits, would never reach the lower end; this
        // test ends the loop.
        if (y < lowest || step <= 0.0)
            break;
        Pic1->Line(x0, y, x0 + 360, y, gradientColor(y));
    }
}

// Both checks come before any change: on a bad entry the message is shown and the settings, chart
// and list of the last calculation stay as they were.
void FormTracking::TrackSource()
{
    const double interval = LeadingNumberOrInfinity(TxtInterval->text());
    const double duration = LeadingNumberOrInfinity(TxtDuration->text());
    const double altMin = LeadingNumberOrInfinity(txtAltMin->text());
    const double altMax = LeadingNumberOrInfinity(txtAltMax->text());
    if (const auto message =
            TrackingSteps::checkBoxes(interval, duration, altMin, altMax, txtAltMax->text())) {
        Platform::prompter().message(*message);
        return;
    }
    // Keeps its default value for a body that is not fixed.
    TrackingSteps::Position fixed;
    if (m_body == TrackingSteps::Body::Fixed) {
        const TrackingSteps::PositionRead read =
            TrackingSteps::readPosition(txtRA->text(), txtDec->text());
        if (!read.position) {
            Platform::prompter().message(read.message);
            return;
        }
        fixed = *read.position;
    }
    // Set only once the checks have passed, so the members match the band the chart is drawn with.
    // The settings keep the text as typed, not the parsed number, and the boxes show the same text
    // next time.
    AltMax = altMax;
    AltMin = altMin;
    Planning::saveSetting(QStringLiteral("TrackingTableAltMax"), txtAltMax->text());
    Planning::saveSetting(QStringLiteral("TrackingTableAltMin"), txtAltMin->text());
    Planning::saveSetting(QStringLiteral("TrackingTableInterval"), TxtInterval->text());
    Planning::saveSetting(QStringLiteral("TrackingTableDuration"), TxtDuration->text());
    Planning::saveSetting(QStringLiteral("TrackingTableGrid"), checkText(chkGrid));
    Planning::saveSetting(QStringLiteral("TrackingTableCenterNorth"), checkText(chkNorth));

    const bool north = chkNorth->isChecked();
    // With north centred the axis runs from 180 to 540, which puts north, at 360, in the middle.
    // The scale must be set before any drawing, because the lines, labels and points below are
    // given in its units.
    const double x0 = north ? 180.0 : 0.0;
    Pic1->Scale(x0, AltMax, x0 + 360.0, AltMin);
    Pic1->Cls();
    // The step is 1/400 of the band, finer than a pixel on a chart 240 pixels high. A band of 0 to
    // 90 gives 0.225 degrees.
    drawHorizonGradient(x0, AltMax, AltMin, std::abs(AltMax - AltMin) / 400.0);
    Pic1->DrawWidth = 1;
    Pic1->ForeColor = QColor(255, 255, 255);
    if (chkGrid->isChecked()) {
        const QColor grey(150, 150, 150);
        // Lines on or beyond the band's edges are left out: a band of 0 to 90 gets 80, 60, 40 and
        // 20, but not 0.
        for (int y = 80; y >= -80; y -= 20) {
            if (y <= AltMin || y >= AltMax)
                continue;
            Pic1->Line(x0, y, x0 + 360, y, grey);
            Pic1->CurrentX = x0 + 2;
            Pic1->CurrentY = y;
            Pic1->Print(NumberPicture::format(y, QStringLiteral("00")));
        }
        for (int a = 0; a <= 340; a += 20) {
            // Moves the eastern half behind the western one when north is centred: 0 goes to 360,
            // 160 to 520, while 180 stays at the left edge. With x0 at 0 nothing moves.
            const double x = a < 180 ? a + 2 * x0 : a;
            Pic1->Line(x, AltMax, x, AltMin, grey);
            Pic1->CurrentX = x;
            Pic1->CurrentY = AltMax;
            Pic1->Print(NumberPicture::format(a, QStringLiteral("00")));
        }
    }

    // The start goes in as the picker shows it, without Ctime; the ut flag and the zone travel
    // with it to say which time it is. Note the opposite signs: the zone counts hours east, the
    // longitude degrees west.
    const TrackingSite site = m_site();
    TrackingSteps::Request request;
    request.body = m_body;
    request.fixed = fixed;
    request.start = startTime();
    request.ut = OptGmt->isChecked();
    request.timeZoneHours = site.TimeZone;
    request.intervalMin = interval;
    request.durationHours = duration;
    request.latitudeDeg = site.ObserverLatitude;
    request.longitudeWestDeg = site.ObserverLongitude;
    List1->clear();
    for (const TrackingSteps::Step &step : TrackingSteps::compute(request)) {
        // The band limits only the list. Every step is still sent to the chart, where those
        // outside the band lie beyond the scale set above.
        if (TrackingSteps::listed(step.el, AltMin, AltMax))
            List1->addItem(step.row);
        Pic1->DrawWidth = 2;
        Pic1->PSet(TrackingSteps::chartX(step.az, north), step.el, QColor(255, 255, 0));
        Pic1->DrawWidth = 1;
        // Unlike the grid labels, this one sets no position of its own and relies on where PSet
        // left the pen, so it must directly follow the point.
        if (!step.label.isEmpty())
            Pic1->Print(step.label);
    }
    mnuSave->setEnabled(true);
    mnuPrint->setEnabled(true);
}

// Read from the list itself, so the saved and printed rows are the ones on screen. Empty until a
// calculation has listed something.
QStringList FormTracking::rows() const
{
    QStringList out;
    for (int i = 0; i < List1->count(); ++i)
        out << List1->item(i)->text();
    return out;
}

// The coordinates go on unchanged and without the north setting, so bringing them to an azimuth is
// left to pointerReadout.
void FormTracking::Pic1_MouseMove(double x, double y)
{
    LBLALTAZ->setText(TrackingSteps::pointerReadout(x, y));
}

// Clears the readout once the pointer leaves the chart. The event is passed on to the base class
// and not swallowed, so the chart still handles it.
bool FormTracking::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Pic1 && event->type() == QEvent::Leave)
        LBLALTAZ->clear();
    return QWidget::eventFilter(watched, event);
}

void FormTracking::mouseMoveEvent(QMouseEvent *event)
{
    LBLALTAZ->clear();
    QWidget::mouseMoveEvent(event);
}

// Puts a header made from the boxes and the site above the listed rows. Tabs separate the columns,
// and the empty lines at the start leave space at the top of the page.
QStringList FormTracking::printLines() const
{
    const TrackingSite site = m_site();
    const QString tab = QStringLiteral("\t");
    QStringList lines{QString(), QString(), QString(), QString()};
    lines << tab + QStringLiteral("Horizel Tracking Table ") + site.VersionText + tab +
                 TrackingSteps::formatDate(startTime(), site.DateFormat);
    lines << QString()
          << tab + QStringLiteral("Object RA: ") + txtRA->text() + tab +
                 QStringLiteral("Object DECL: ") + txtDec->text();
    lines << QString()
          << tab + QStringLiteral("Time Interval: ") + TxtInterval->text() +
                 QStringLiteral(" Mins.") + tab + QStringLiteral("Min Elevation: ") +
                 txtAltMin->text() + tab + QStringLiteral("Max Elevation: ") + txtAltMax->text();
    lines << QString()
          << tab + QStringLiteral("Times are ") +
                 (OptGmt->isChecked() ? QStringLiteral("UT") : QStringLiteral("Local")) + tab +
                 tab + QStringLiteral("Duration: ") + TxtDuration->text() + QStringLiteral(" Hrs.");
    lines << QString();
    // The leading tab indents the rows under the header; it is added for print only, and the saved
    // file has the bare rows.
    for (const QString &row : rows())
        lines << tab + row;
    return lines;
}

// Cancelling the printer choice ends without a message; only a failed print reports one.
void FormTracking::mnuPrint_Click()
{
    QPrinter printer;
    if (!ToolPrinter::choosePrinter(printer, this))
        return;
    QString error;
    if (!ToolPrinter::printLines(printer, printLines(), &error))
        Platform::prompter().message(QStringLiteral("Error printing: ") + error);
}

// Writes the rows alone, without the printed header. An empty path means the user cancelled.
void FormTracking::mnuSave_Click()
{
    QString path = Platform::prompter().saveFileName(QStringLiteral("Save Tracking File"),
                                                     Platform::programFolder(),
                                                     QStringLiteral("Text Files (*.txt)"));
    if (path.isEmpty())
        return;
    // Done before writing, so that an error message names the path that was really used.
    path = Planning::withDefaultExtension(path, QStringLiteral("txt"));
    QString error;
    if (!TextTableFile::saveLines(path, rows(), &error))
        Platform::prompter().message(QStringLiteral("Error Saving ") + path +
                                     QStringLiteral("\r\n 75\r\n") + error);
}

// The call blocks until the dialog closes. Rows already listed keep their text, since a list item
// is not formatted again.
void FormTracking::mnuOutPutOptions_Click()
{
    FormTrackingFile options(m_site().DateFormat, this);
    options.exec();
}
