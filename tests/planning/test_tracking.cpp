// The tracking table: its steps and labels, the checks of its boxes, the window's rows,
// chart, readout, settings, print and save, and the output options window.
#include "planning/FormTracking.h"
#include "planning/FormTrackingFile.h"
#include "planning/TrackingSteps.h"

#include "QtPrinting.h"
#include "astro/DateTimeValue.h"
#include "astro/ModuleHorizel.h"
#include "astrotext/AngleText.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "toolwindow/PictureBox.h"
#include "toolwindow/ToolPrinter.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The picker's time given to each window. It lies in the middle of the day so that the tests can
// see the window fall back to the start of that day, kMidnight.
const double kInstant = DateTimeValue::fromParts(2024, 5, 17, 14, 30, 0);
const double kMidnight = DateTimeValue::fromParts(2024, 5, 17);

// The fallback text tells a setting that was never stored from one stored with some value, which
// lets a test prove that nothing was written.
QString setting(const char *key)
{
    return Platform::GetSetting(QStringLiteral("Horizel1"), QStringLiteral("Settings"),
                                QString::fromLatin1(key), QStringLiteral("<none>"));
}

// Builds tracking windows for a chosen object and keeps the site and the scripted answers they
// work with. The site is a member so that a test can change it between two windows.
class TrackingWindow : public ::testing::Test
{
protected:
    // The row template is a global. Emptied, it makes the next window load its default, whatever
    // an earlier test left in it.
    void SetUp() override { ModuleHorizel::TrackingTableFormat.clear(); }
    void TearDown() override { ToolPrinter::setPrinterChooser({}); }

    // Opens a window for a named body, or for a fixed position when the name is empty. The site is
    // handed over as a callback that captures this fixture, so a window reads the site as it is
    // when it asks and must not outlive the test.
    std::unique_ptr<FormTracking> open(const QString &object, double ra, double dec)
    {
        TrackingInputs in;
        in.TrackingTableObject = object;
        in.SelectedRA = ra;
        in.SelectedDec = dec;
        in.DTPick = kInstant;
        auto form = std::make_unique<FormTracking>(in, [this] { return site; });
        // The caller's unique_ptr owns the window; if closing deleted it too, it would be freed
        // twice.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        return form;
    }

    TrackingSite site{19.0, 155.0, 0.0, QStringLiteral("MM/DD/YYYY"), QStringLiteral("1.2.3")};
    Platform::ScriptedPrompter prompts;
};

TEST_F(TrackingWindow, LoadsTheObjectTheStartDayAndTheDefaults)
{
    auto form = open(QString(), 5.5, -11.25);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Tracking Table"));
    // RA is given in decimal hours and Dec in decimal degrees, and the boxes show them in
    // sexagesimal form: 5.5 becomes 05:30:00 and -11.25 becomes -11:15:00.
    EXPECT_EQ(form->txtRA->text(), QStringLiteral("05:30:00"));
    EXPECT_EQ(form->txtDec->text(), QStringLiteral("-11:15:00"));
    EXPECT_TRUE(form->txtRA->isEnabled());
    // The picker's time of 14:30 is dropped and the table starts at 00:00 of the same day.
    EXPECT_DOUBLE_EQ(form->startTime(), kMidnight);
    EXPECT_TRUE(form->OptGmt->isChecked());
    EXPECT_EQ(form->DTPicker1->displayFormat(), QStringLiteral("MM/dd/yyyy   HH:mm:ss"));
    EXPECT_EQ(form->TxtInterval->text(), QStringLiteral("15"));
    EXPECT_EQ(form->TxtDuration->text(), QStringLiteral("24"));
    EXPECT_EQ(form->txtAltMin->text(), QStringLiteral("0"));
    EXPECT_EQ(form->txtAltMax->text(), QStringLiteral("90"));
    EXPECT_TRUE(form->chkGrid->isChecked());
    EXPECT_FALSE(form->chkNorth->isChecked());
    EXPECT_EQ(ModuleHorizel::TrackingTableFormat,
              QString::fromLatin1(ModuleHorizel::kDefaultTrackingTableFormat));
    EXPECT_EQ(ModuleTracking::TrackingTable,
              Platform::programFolder() + QStringLiteral("/TrackingTable.txt"));
    // Before the first calculation the chart runs +90..-90, brightening toward the horizon.
    EXPECT_EQ(form->Pic1->pointColor(100, 89.9), QColor(25, 25, 165));
    EXPECT_GE(form->Pic1->pointColor(100, 0.1).blue(), 250);
    EXPECT_EQ(form->Pic1->pointColor(100, 0.1).red(), 25);
    // Below the horizon the chart has one fixed dark blue, apart from the gradient above it, where
    // red stays at 25 and blue rises from 165 near the top to 250 or more at the horizon.
    EXPECT_EQ(form->Pic1->pointColor(100, -45), QColor(0, 0, 64));

    // Changes the site for the windows opened from here on; the pattern of the date picker follows
    // it, with the day first.
    site.DateFormat = QStringLiteral("DD/MM/YYYY");
    auto sun = open(QStringLiteral("Sun"), 0, 0);
    EXPECT_EQ(sun->windowTitle(), QStringLiteral("Tracking Table     the Sun"));
    // The position of the Sun changes along the track and is not typed in, so both boxes are
    // locked and the zeros passed for RA and Dec play no part.
    EXPECT_FALSE(sun->txtRA->isEnabled());
    EXPECT_FALSE(sun->txtDec->isEnabled());
    EXPECT_EQ(sun->DTPicker1->displayFormat(), QStringLiteral("dd/MM/yyyy   HH:mm:ss"));
    EXPECT_EQ(open(QStringLiteral("Moon"), 0, 0)->windowTitle(),
              QStringLiteral("Tracking Table     the Moon"));
    EXPECT_EQ(open(QStringLiteral("Jupiter"), 0, 0)->windowTitle(),
              QStringLiteral("Tracking Table     Jupiter"));
}

TEST_F(TrackingWindow, DefaultsGiveNinetySevenRowsFromMidnightToMidnightAndTheSaveEqualsTheList)
{
    // The object crosses the meridian at the start: Dec -11 at latitude 19 transits at 60.
    const double ra = ModuleHorizel::CalcLST(kMidnight, site.ObserverLongitude);
    auto form = open(QString(), ra, -11.0);
    // The box was filled in whole seconds. Ten decimals of an hour keep the object on the meridian
    // at the first step closely enough to get exactly 180.0 and 60.0, and show that decimal hours
    // are accepted as well.
    form->txtRA->setText(QString::number(ra, 'f', 10));
    // With the default minimum of 0 the steps below the horizon would be left out. At -90 every
    // step is listed and the rows can be counted.
    form->txtAltMin->setText(QStringLiteral("-90"));
    form->TrackSource();
    const QStringList rows = form->rows();
    // 24 hours at 15 minutes are 96 intervals, and both ends are listed, which makes 97 rows from
    // midnight to midnight.
    ASSERT_EQ(rows.size(), 97);
    // At latitude 19 an object at Dec -11 crosses the meridian 30 degrees south of the zenith, so
    // it stands due south at 60 degrees.
    EXPECT_EQ(rows.first(), QStringLiteral("05/17/24  00:00:00  \t AZ = 180.0 \t EL= 60.0"));
    EXPECT_TRUE(rows.last().startsWith(QStringLiteral("05/18/24  00:00:00  \t AZ = ")))
        << rows.last().toStdString();
    EXPECT_TRUE(rows.at(1).startsWith(QStringLiteral("05/17/24  00:15:00")));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("track"));
    prompts.answer(path);
    form->mnuSave_Click();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, QStringLiteral("Save Tracking File"));
    EXPECT_EQ(prompts.asked[0].title, Platform::programFolder());
    // The path was answered without an extension, so finding the file here shows that the save
    // adds .txt.
    QFile saved(path + QStringLiteral(".txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file holds the listed rows unchanged, each ended by CR LF, the last one included.
    EXPECT_EQ(QString::fromLatin1(saved.readAll()),
              rows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));

    // A cancelled save writes nothing and says nothing.
    form->mnuSave_Click();
    EXPECT_TRUE(prompts.messages().isEmpty());
}

TEST_F(TrackingWindow, BadBoxesGiveTheirMessagesAndChangeNothing)
{
    // The first six fields are the texts typed into the boxes, in the order interval, duration,
    // minimum and maximum elevation, RA and Dec. The last one is the message they must lead to.
    struct Case
    {
        const char *interval, *duration, *altMin, *altMax, *ra, *dec;
        const char *message;
    };
    // Each entry spoils one check and leaves the others passable, so the message shows which check
    // spoke. The minimum has to stay below the maximum, and its message names the maximum typed:
    // 30 against 30 is refused with "between -89.9 and 30". Equal limits are therefore an error
    // and not an empty table.
    const Case cases[] = {
        {"0", "24", "0", "90", "5", "10",
         "You must pick a value for the interval between calculations."},
        {"abc", "24", "0", "90", "5", "10",
         "You must pick a value for the interval between calculations."},
        {"15", "-1", "0", "90", "5", "10",
         "You must enter the number of hours for which tracking is to be calculated."},
        {"15", "24", "0", "90.5", "5", "10",
         "You must enter a value between 0 and 90 degrees for your Maximum Elevation."},
        {"15", "24", "-5", "-1", "5", "10",
         "You must enter a value between 0 and 90 degrees for your Maximum Elevation."},
        {"15", "24", "89.95", "90", "5", "10",
         "You must enter a value between -89.9 and 90 degrees for your Minimum Elevation."},
        {"15", "24", "30", "30", "5", "10",
         "You must enter a value between -89.9 and 30 degrees for your Minimum Elevation."},
        // Positions that are not set are refused rather than computed from -999.
        {"15", "24", "0", "90", "", "10",
         "You must enter the RA of the object being tracked (hours:minutes:seconds or decimal "
         "hours, 0 to 24)."},
        {"15", "24", "0", "90", "-1:00:00", "10",
         "You must enter the RA of the object being tracked (hours:minutes:seconds or decimal "
         "hours, 0 to 24)."},
        {"15", "24", "0", "90", "5", "95:00:00",
         "You must enter the Declination of the object being tracked (degrees:minutes:seconds "
         "or decimal degrees, -90 to 90)."},
        {"15", "24", "0", "90", "5", "  ",
         "You must enter the Declination of the object being tracked (degrees:minutes:seconds "
         "or decimal degrees, -90 to 90)."},
        // Past every double, in every box (a maximum of 1e400 once read 0 and passed).
        {"1e5000", "24", "0", "90", "5", "10",
         "You must pick a value for the interval between calculations."},
        {"15", "1e400", "0", "90", "5", "10",
         "You must enter the number of hours for which tracking is to be calculated."},
        {"15", "24", "-10", "1e400", "5", "10",
         "You must enter a value between 0 and 90 degrees for your Maximum Elevation."},
        {"15", "24", "-1e4933", "90", "5", "10",
         "You must enter a value between -89.9 and 90 degrees for your Minimum Elevation."},
        {"15", "24", "0", "90", "1e5000", "10",
         "You must enter the RA of the object being tracked (hours:minutes:seconds or decimal "
         "hours, 0 to 24)."},
        {"15", "24", "0", "90", "5", "-1e4933",
         "You must enter the Declination of the object being tracked (degrees:minutes:seconds "
         "or decimal degrees, -90 to 90)."},
        {"15", "24", "0", "90", "5", "10:1e400:00",
         "You must enter the Declination of the object being tracked (degrees:minutes:seconds "
         "or decimal degrees, -90 to 90)."},
    };
    // One window serves all the cases. This works because every round fills all six boxes again,
    // so no bad text from the round before is left over.
    auto form = open(QString(), 5, 10);
    for (const Case &c : cases) {
        form->TxtInterval->setText(QString::fromLatin1(c.interval));
        form->TxtDuration->setText(QString::fromLatin1(c.duration));
        form->txtAltMin->setText(QString::fromLatin1(c.altMin));
        form->txtAltMax->setText(QString::fromLatin1(c.altMax));
        form->txtRA->setText(QString::fromLatin1(c.ra));
        form->txtDec->setText(QString::fromLatin1(c.dec));
        // The messages are read from the recorded questions, so clearing these makes the
        // comparison below cover this round alone: exactly one message, even when a later check
        // could have failed too.
        prompts.asked.clear();
        form->TrackSource();
        EXPECT_EQ(prompts.messages(), QStringList{QString::fromLatin1(c.message)})
            << c.interval << " " << c.altMin << " " << c.altMax << " " << c.ra << " " << c.dec;
        EXPECT_EQ(form->List1->count(), 0);
        // The boxes are stored after they have passed the checks. Storing them earlier would bring
        // a refused value back the next time the window opens.
        EXPECT_EQ(setting("TrackingTableInterval"), QStringLiteral("<none>"));
    }
    // A body needs no boxes.
    auto moon = open(QStringLiteral("Moon"), 0, 0);
    // An empty RA is refused for a fixed object, as one of the cases above shows. For the Moon the
    // box is not looked at, and the table is still filled.
    moon->txtRA->clear();
    prompts.asked.clear();
    moon->TrackSource();
    EXPECT_TRUE(prompts.messages().isEmpty());
    EXPECT_GT(moon->List1->count(), 0);
}

TEST_F(TrackingWindow, CalculationStoresTheBoxesAndTheNextLoadReadsThem)
{
    auto form = open(QString(), 5, 10);
    form->TxtInterval->setText(QStringLiteral("30"));
    form->TxtDuration->setText(QStringLiteral("12"));
    form->txtAltMin->setText(QStringLiteral("-10"));
    form->txtAltMax->setText(QStringLiteral("80"));
    form->chkGrid->setChecked(false);
    form->chkNorth->setChecked(true);
    // The calculation is what stores the settings; the window is neither closed nor confirmed
    // before they are read back.
    form->TrackSource();
    EXPECT_EQ(setting("TrackingTableInterval"), QStringLiteral("30"));
    EXPECT_EQ(setting("TrackingTableDuration"), QStringLiteral("12"));
    EXPECT_EQ(setting("TrackingTableAltMin"), QStringLiteral("-10"));
    EXPECT_EQ(setting("TrackingTableAltMax"), QStringLiteral("80"));
    // Check boxes are stored as numbers with a leading blank, " 0" and " 1". The second window
    // below has to read that form back into unchecked and checked.
    EXPECT_EQ(setting("TrackingTableGrid"), QStringLiteral(" 0"));
    EXPECT_EQ(setting("TrackingTableCenterNorth"), QStringLiteral(" 1"));
    auto again = open(QString(), 5, 10);
    EXPECT_EQ(again->TxtInterval->text(), QStringLiteral("30"));
    EXPECT_FALSE(again->chkGrid->isChecked());
    EXPECT_TRUE(again->chkNorth->isChecked());
}

TEST_F(TrackingWindow, ChartKeepsTheDarkBandBelowTheHorizonAndPlotsCentredNorth)
{
    auto form = open(QString(), 5, 10);
    form->txtAltMin->setText(QStringLiteral("-10"));
    form->chkGrid->setChecked(false);
    form->chkNorth->setChecked(true);
    form->TrackSource();
    PictureBox *pic = form->Pic1;
    // Centred on north the scale runs from 180 to 540, which puts north, at 360, in the middle.
    // The top is 90 and the bottom is the chosen minimum of -10, so the height of the scale is
    // negative and elevation grows upward.
    EXPECT_DOUBLE_EQ(pic->ScaleLeft(), 180.0);
    EXPECT_DOUBLE_EQ(pic->ScaleTop(), 90.0);
    EXPECT_DOUBLE_EQ(pic->ScaleLeft() + pic->ScaleWidth(), 540.0);
    EXPECT_DOUBLE_EQ(pic->ScaleTop() + pic->ScaleHeight(), -10.0);
    EXPECT_EQ(pic->pointColor(500, -5), QColor(0, 0, 64));
    const QColor low = pic->pointColor(500, 3);
    EXPECT_EQ(low.red(), 25);
    EXPECT_GE(low.blue(), 250);

    // Azimuths in the eastern half move up by a full turn to fit the scale from 180 to 540: 10
    // becomes 370, while 200 is already inside and stays. Without centring the azimuth is used as
    // it is.
    EXPECT_EQ(TrackingSteps::chartX(10, true), 370.0);
    EXPECT_EQ(TrackingSteps::chartX(200, true), 200.0);
    EXPECT_EQ(TrackingSteps::chartX(10, false), 10.0);
    // The readout turns the chart position back into an azimuth, so 370 reads 010. The elevation
    // is given in whole degrees with two digits, and the minus sign comes in front of them: -5
    // reads -05.
    EXPECT_EQ(TrackingSteps::pointerReadout(370, 45.4), QStringLiteral("ALT 45    AZ 010"));
    EXPECT_EQ(TrackingSteps::pointerReadout(200, -5), QStringLiteral("ALT -05    AZ 200"));

    // Sends the picture's own signal in scale units, so the check needs neither a real mouse nor a
    // conversion from pixels.
    emit pic->MouseMove(370, 45, Qt::NoButton);
    EXPECT_EQ(form->LBLALTAZ->text(), QStringLiteral("ALT 45    AZ 010"));
    // When the pointer leaves the picture the readout is emptied, so that no old position stays on
    // display.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(pic, &leave);
    EXPECT_TRUE(form->LBLALTAZ->text().isEmpty());

    // Each step is a yellow point, inside the band or not.
    const auto steps = [&] {
        // Computes the track a second time apart from the window, with the same object, start and
        // site, to know where the points should be.
        TrackingSteps::Request r;
        r.fixed = {5, 10};
        r.start = kMidnight;
        r.latitudeDeg = site.ObserverLatitude;
        r.longitudeWestDeg = site.ObserverLongitude;
        return TrackingSteps::compute(r);
    }();
    int yellow = 0;
    for (const auto &s : steps)
        if (s.el > -9 && s.el < 89) {
            // The step passes through the same shift to north and the same scale as the drawing.
            // Steps within a degree of the chart's upper and lower edges were left out just
            // before, so the pixels around this one lie on the picture.
            const QPointF px = pic->toPixel(TrackingSteps::chartX(s.az, true), s.el);
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (pic->image().pixelColor(int(px.x()) + dx, int(px.y()) + dy) ==
                        QColor(255, 255, 0)) {
                        ++yellow;
                        // Ends both loops at once, as 2 is past their limit. Without it a point
                        // covering several of the nine pixels would be counted more than once.
                        dx = dy = 2;
                    }
        }
    EXPECT_GT(yellow, 10);
}

TEST(TrackingSteps, LabelsEveryHourOfStepsAndAtWholeHours)
{
    // With an empty template the rows come out empty as well, which the check on the first row
    // relies on.
    ModuleHorizel::TrackingTableFormat.clear();
    TrackingSteps::Request r;
    r.fixed = {5, 10};
    r.start = kMidnight;
    r.intervalMin = 7;
    r.durationHours = 3;
    const auto steps = TrackingSteps::compute(r);
    QStringList labels;
    for (const auto &s : steps)
        if (!s.label.isEmpty())
            labels << s.label;
    // A label is due again once at least an hour has passed since the last one. With steps of 7
    // minutes that is the ninth, at 63 minutes, so 01:03, and then 02:06. The next would be 03:09,
    // after the end.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("00:00"), QStringLiteral("01:03"),
                                   QStringLiteral("02:06")}));
    // An empty template gives empty rows.
    EXPECT_TRUE(steps.front().row.isEmpty());
    EXPECT_EQ(steps.size(), 26u); // 00:00 .. 02:55 and 03:02 is past the end

    // A whole hour is labelled too, and restarts the count.
    r.start = kMidnight + 35.0 / 1440.0;
    // The steps fall on 00:35, 01:00, 01:25, 01:50 and 02:15. The first gets no label as it is not
    // a whole hour. 01:00 gets one, and the count starts again there, so 01:25 and 01:50 stay bare
    // and 02:15, after 75 minutes, is next.
    r.intervalMin = 25;
    r.durationHours = 2;
    labels.clear();
    for (const auto &s : TrackingSteps::compute(r))
        if (!s.label.isEmpty())
            labels << s.label;
    EXPECT_EQ(labels, (QStringList{QStringLiteral("01:00"), QStringLiteral("02:15")}));
}

TEST(TrackingSteps, LocalTimesUseTheExactZoneAndTheRowsKeepTheLocalTime)
{
    ModuleHorizel::TrackingTableFormat = QStringLiteral("HH:MM EL(0.000)");
    // A local time becomes UT by taking off the zone: midnight at +5.5 hours is 18:30 UT of the
    // day before. With the UT flag set the zone is ignored, as the next check shows.
    EXPECT_DOUBLE_EQ(TrackingSteps::Ctime(kMidnight, false, 5.5), kMidnight - 5.5 / 24.0);
    EXPECT_DOUBLE_EQ(TrackingSteps::Ctime(kMidnight, true, 5.5), kMidnight);
    TrackingSteps::Request local;
    local.fixed = {5, 10};
    local.start = kMidnight;
    local.ut = false;
    // A zone with a quarter hour would show up any rounding to whole or half hours, as the track
    // would then be shifted by at least 15 minutes.
    local.timeZoneHours = 5.75;
    local.durationHours = 1;
    // Describes the same moments in UT: the start is moved back by 5.75 hours, and everything else
    // is copied from the local request.
    TrackingSteps::Request ut = local;
    ut.ut = true;
    ut.start = kMidnight - 5.75 / 24.0;
    const auto a = TrackingSteps::compute(local);
    const auto b = TrackingSteps::compute(ut);
    ASSERT_EQ(a.size(), b.size());
    // The two starts reach the same moment by separate arithmetic on fractions of a day, so the
    // elevations are compared with a small tolerance and not for equality.
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i].el, b[i].el, 1e-6);
    // The sky is computed in UT, but the row is written in the clock the user chose: 00:00 for the
    // local request and 18:15 of the evening before for the UT one.
    EXPECT_TRUE(a.front().row.startsWith(QStringLiteral("00:00 "))) << a.front().row.toStdString();
    EXPECT_TRUE(b.front().row.startsWith(QStringLiteral("18:15 "))) << b.front().row.toStdString();
    // This test has no fixture to reset the global template, so it does it itself.
    ModuleHorizel::TrackingTableFormat.clear();
}

TEST_F(TrackingWindow, PrintsTheHeaderAndRowsOrNothingWhenCancelled)
{
    auto form = open(QString(), 5, 10);
    form->TxtDuration->setText(QStringLiteral("1"));
    form->TrackSource();
    const QStringList lines = form->printLines();
    // Twelve lines stand before the rows, so 13 means that at least one row was listed.
    ASSERT_GE(lines.size(), 13);
    EXPECT_EQ(lines.mid(0, 4), (QStringList{QString(), QString(), QString(), QString()}));
    // The version comes from the site, and the date is the start day in the site's date format.
    EXPECT_EQ(lines[4], QStringLiteral("\tHorizel Tracking Table 1.2.3\t05/17/2024"));
    EXPECT_EQ(lines[6], QStringLiteral("\tObject RA: 05:00:00\tObject DECL: 10:00:00"));
    EXPECT_EQ(lines[8],
              QStringLiteral("\tTime Interval: 15 Mins.\tMin Elevation: 0\tMax Elevation: 90"));
    EXPECT_EQ(lines[10], QStringLiteral("\tTimes are UT\t\tDuration: 1 Hrs."));
    EXPECT_EQ(lines.mid(12), [&] {
        QStringList rows;
        for (const QString &r : form->rows())
            rows << QStringLiteral("\t") + r;
        return rows;
    }());

    QTemporaryDir dir;
    // The cancelled dialog is tried first. The messages are checked once at the end, so neither
    // this print nor the real one may say anything.
    ToolPrinter::setPrinterChooser(ToolPrinter::pdfChooser(QString()));
    form->mnuPrint_Click();
    const QString pdf = dir.filePath(QStringLiteral("t.pdf"));
    ToolPrinter::setPrinterChooser(ToolPrinter::pdfChooser(pdf));
    // The clock line follows the option at once, without a new calculation.
    form->optLocal->setChecked(true);
    EXPECT_EQ(form->printLines()[10], QStringLiteral("\tTimes are Local\t\tDuration: 1 Hrs."));
    form->mnuPrint_Click();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));
    EXPECT_TRUE(prompts.messages().isEmpty());
}

TEST_F(TrackingWindow, OutputOptionsTestOkAndCancel)
{
    // Opened before the options are changed, so that the last part can show an open window picking
    // up the new template.
    auto form = open(QString(), 5, 10);
    {
        FormTrackingFile options(QStringLiteral("MM/DD/YYYY"));
        EXPECT_EQ(options.windowTitle(), QStringLiteral("Tracking File Options"));
        EXPECT_EQ(options.txtOut->text(),
                  QString::fromLatin1(ModuleHorizel::kDefaultTrackingTableFormat));
        options.txtOut->setText(QStringLiteral("X EL(0) / AZ(000)"));
        // The test line uses the typed template for the moment only.
        EXPECT_EQ(options.testMessage(kInstant),
                  QStringLiteral("Test values:\r\nALT = 45  AZ = 180   Time: 14:30:00 "
                                 "05/17/2024\r\n\r\nFile Output:\r\nX 45 / 180"));
        EXPECT_EQ(ModuleHorizel::TrackingTableFormat,
                  QString::fromLatin1(ModuleHorizel::kDefaultTrackingTableFormat));
        Platform::FakeClock clock(QDateTime(QDate(2024, 5, 17), QTime(14, 30), Qt::UTC));
        Platform::setClock(&clock);
        options.cmdTest_Click();
        // The fake clock is a local of this block and has to be taken out before it goes out of
        // scope, or later code would read a destroyed object.
        Platform::setClock(nullptr);
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_EQ(prompts.asked[0].title, QStringLiteral("Tracking File Output Test."));

        // Cancel changes nothing.
        options.reject();
        EXPECT_EQ(setting("TrackingTableFormat"), QStringLiteral("<none>"));
    }
    {
        FormTrackingFile options(QStringLiteral("MM/DD/YYYY"));
        QTemporaryDir dir;
        prompts.answer(dir.filePath(QStringLiteral("default")));
        options.cmdBrowse_Click();
        // The answer had no extension. The box already shows the name with .txt, so the user sees
        // the full path before confirming it.
        EXPECT_EQ(options.txtFileName->text(), dir.filePath(QStringLiteral("default.txt")));
        EXPECT_EQ(prompts.asked.back().text,
                  QStringLiteral("Select Default Tracking Table Path and File Name"));
        options.txtOut->setText(QStringLiteral("X EL(00.0)"));
        // OK stores the template and the path as settings and also sets the path global at once,
        // so no restart is needed for them to count.
        options.cmdOK_Click();
        EXPECT_EQ(setting("TrackingTableFormat"), QStringLiteral("X EL(00.0)"));
        EXPECT_EQ(setting("TrackingTable"), dir.filePath(QStringLiteral("default.txt")));
        EXPECT_EQ(ModuleTracking::TrackingTable, dir.filePath(QStringLiteral("default.txt")));
    }
    // The shown window's next calculation uses the new template.
    form->TxtDuration->setText(QStringLiteral("1"));
    // A Dec equal to the site's latitude takes the object through the zenith. The check on the
    // count then guards the call to first(), which needs at least one row.
    form->txtDec->setText(QStringLiteral("19"));
    form->TrackSource();
    ASSERT_GT(form->List1->count(), 0);
    EXPECT_TRUE(form->rows().first().startsWith(QStringLiteral("X ")))
        << form->rows().first().toStdString();
}

} // namespace
