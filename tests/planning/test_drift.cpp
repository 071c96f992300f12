// The drift-scan table: its cells, the text sort, the row commands on each row's own
// position and time, the generation around the kept view, and the printed and saved
// text.
#include "planning/DriftTable.h"
#include "planning/FormDrift.h"

#include "PrintedDriftTable.h"
#include "QtPrinting.h"
#include "astro/DateTimeValue.h"
#include "astrotext/AngleText.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "toolwindow/TextTableFile.h"
#include "toolwindow/ToolPrinter.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The moment the fake host reports as the main picker's time. A new window starts from it, and the
// proposed file name is built from it: 2024-05-17 14:30 gives 2405171430MDR.txt.
const double kStart = DateTimeValue::fromParts(2024, 5, 17, 14, 30, 0);

// Times in May 2024 with zero seconds, so an expected cell such as 15:02:00 can be read straight
// from the arguments without thinking about rounding.
double at(int day, int hour, int minute)
{
    return DateTimeValue::fromParts(2024, 5, day, hour, minute, 0);
}

// Stands in for the main program behind the drift window. It writes the view and list calls into
// one list, in the order they arrive, so a test can check the sequence as well as the calls
// themselves. Times and positions go into separate vectors because they are compared as doubles,
// not as text.
class FakeDriftHost : public DriftHost
{
public:
    double DTPick() const override { return kStart; }
    bool ShowLocalTime() const override { return local; }
    QString DateFormat() const override { return dateFormat; }
    void SaveKeepView() override { calls << QStringLiteral("SaveKeepView"); }
    void RemoteUpdate(double t) override
    {
        calls << QStringLiteral("RemoteUpdate");
        remoteTimes.push_back(t);
    }
    // The flag becomes part of the recorded text, true as "1" and false as "0", so one string
    // comparison covers both the call and its argument.
    void RestoreKeepView(bool suppress) override
    {
        calls << QStringLiteral("RestoreKeepView %1").arg(suppress);
    }
    bool GetTransitList(DriftTable::Transits &l, bool beam) override
    {
        calls << QStringLiteral("GetTransitList %1").arg(beam);
        // The call is recorded before the throw and the output list stays untouched, so a test can
        // see that the list was asked for and that the failure came in the middle of the
        // generation, with the view already saved and moved.
        if (failList)
            throw std::runtime_error("catalogue gone");
        l = list;
        return true;
    }
    // The two numbers drive the expected cells. 40 is the latitude used for the transit altitude,
    // and 30 is the declination the vertical offset is measured from: Dec 58.8 gives 28.80 and Dec
    // 10 gives 20.00, without a sign.
    DriftTable::CellContext cellContext() const override { return {dateFormat, 40.0, 30.0}; }
    // These values feed the text above the table, not its cells, which is why the latitude here
    // may differ from the one in cellContext. 40.5 must print as 40:30:00.0 and 105.25 as
    // 105:15:00.0 W, and the width of 0.1 checks a number below one.
    DriftTable::HeaderValues headerValues() const override
    {
        DriftTable::HeaderValues h;
        h.ObserverLatitude = 40.5;
        h.ObserverLongitude = 105.25;
        h.DisplayWest = west;
        h.BeamAlt = 60;
        h.BeamAz = 180;
        h.NsBw = 2.5F;
        h.EwBw = 0.1F;
        return h;
    }
    void PointToRADEC(double ra, double dec) override { pointed.push_back({ra, dec}); }

    // Adds one source to the parallel lists. Every list but the fluxes grows by one each time, so
    // a source's index is the same in all of them. The fluxes stay shorter when one is left out,
    // so sources with a flux have to be added before those without, or a later flux would land at
    // an earlier source's index.
    void add(const QString &name, double ra, double dec, double transit, std::optional<double> flux)
    {
        list.names << name;
        list.ras << ra;
        list.decs << dec;
        // 0.01 day is 14.4 minutes. A transit at 15:02:00 therefore enters the beam at 14:47:36
        // and leaves it at 15:16:24, which the cells show as 14:47 and 15:16.
        list.enters << transit - 0.01;
        list.leaves << transit + 0.01;
        list.transits << transit;
        if (flux)
            list.fluxes << flux;
    }

    DriftTable::Transits list;
    QString dateFormat = QStringLiteral("MM/DD/YYYY");
    bool local = false;
    bool west = true;
    bool failList = false;
    QStringList calls;
    std::vector<double> remoteTimes;
    std::vector<std::pair<double, double>> pointed;
};

class DriftWindow : public ::testing::Test
{
protected:
    // The sources are added before the window is built, and out of time order: CAS A stands second
    // but transits last, on the 18th. A test can thus tell the host's order from a sorted one. The
    // first name is longer than the Name cell holds, and the last two sources have no flux.
    void SetUp() override
    {
        ModuleHorizel::ShowRADEChhmmss = false;
        host.add(QStringLiteral("3C 123 LONG NAME HERE"), 4.6175, 29.67, at(17, 15, 2), 12.5);
        host.add(QStringLiteral("CAS A"), 23.391, 58.8, at(18, 2, 40), 2477.0);
        host.add(QStringLiteral("[p] B0329+54"), 3.549, 10.0, at(17, 14, 45), std::nullopt);
        host.add(QStringLiteral("Sun"), 3.6, 19.3, at(17, 19, 0), std::nullopt);
        form = std::make_unique<FormDrift>(host);
        // The unique_ptr owns the window. With delete-on-close left on, closing it would delete it
        // a first time and the fixture a second time.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    // Both settings are global to the process, so they are put back here. Otherwise a sexagesimal
    // display or a PDF chooser pointing into a deleted folder would carry over into the next test.
    void TearDown() override
    {
        ModuleHorizel::ShowRADEChhmmss = false;
        ToolPrinter::setPrinterChooser({});
    }
    // Reads one column from the widget from top to bottom, so the result follows the order on
    // screen after a sort.
    QStringList column(int c) const
    {
        QStringList out;
        for (int i = 0; i < form->LV2->topLevelItemCount(); ++i)
            out << form->LV2->topLevelItem(i)->text(c);
        return out;
    }

    Platform::ScriptedPrompter prompts;
    // Declared before the form, so it is destroyed after it. The form is built on a reference to
    // this host and must not outlive it.
    FakeDriftHost host;
    std::unique_ptr<FormDrift> form;
};

TEST_F(DriftWindow, LoadsTheMainPickersTimeAndClockSystem)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Drift Scan Table Generator"));
    EXPECT_DOUBLE_EQ(form->startTime(), kStart);
    EXPECT_EQ(form->lblStart->text(), QStringLiteral("Start Date / Time  [UT]"));
    EXPECT_TRUE(form->OptMeridian->isChecked());
    EXPECT_FALSE(form->cmdPrint->isEnabled());
    EXPECT_FALSE(form->cmdSave->isEnabled());
    EXPECT_TRUE(form->LBLmenu->isHidden());
    EXPECT_EQ(DriftTable::headers(),
              (QStringList{"Time", "Name", "Trans. ALT", "Enter Beam", "Leave Beam", "Vert Offset",
                           "RA", "DECL", "Flux"}));
    // The clock system is read while a window is being built, so the change needs a second window
    // to show; the fixture's form was made while the flag was still false.
    host.local = true;
    FormDrift local(host);
    EXPECT_EQ(local.lblStart->text(), QStringLiteral("Start Date / Time  [LOCAL]"));
}

TEST_F(DriftWindow, GeneratesAroundTheKeptViewWithTheNineCells)
{
    // Differs from the host's 14:30 on purpose. The check on remoteTimes below then proves that
    // the map is moved to the time set in the window and not to the main picker's.
    form->setStartTime(at(17, 12, 0));
    form->cmdGen_Click();
    // The order matters: the view has to be saved before the map is moved and given back after the
    // list is read. The 0 is the meridian choice, which is preset, and the 1 is the suppress flag
    // of the restore.
    EXPECT_EQ(host.calls, (QStringList{"SaveKeepView", "RemoteUpdate", "GetTransitList 0",
                                       "RestoreKeepView 1"}));
    ASSERT_EQ(host.remoteTimes.size(), 1u);
    EXPECT_DOUBLE_EQ(host.remoteTimes[0], at(17, 12, 0));
    ASSERT_EQ(form->LV2->topLevelItemCount(), 4);
    EXPECT_EQ(column(0).first(), QStringLiteral("05/17/2024 15:02:00"));
    // The 21 characters of the first name are cut to 14. The rows still stand in the host's order
    // here, as CAS A with the latest transit is second.
    EXPECT_EQ(column(1), (QStringList{"3C 123 LONG NA", "CAS A", "[p] B0329+54", "Sun"}));
    // Latitude 40: Dec 58.8 culminates north of the zenith, Dec 10 south of it.
    EXPECT_EQ(column(2).at(1), QStringLiteral("71.20 N."));
    EXPECT_EQ(column(2).at(2), QStringLiteral("60.00 S."));
    EXPECT_EQ(column(3).first(), QStringLiteral("14:47"));
    EXPECT_EQ(column(4).first(), QStringLiteral("15:16"));
    EXPECT_EQ(column(5).at(1), QStringLiteral("28.80"));
    EXPECT_EQ(column(5).at(2), QStringLiteral("20.00"));
    EXPECT_EQ(column(6).first(), ModuleHorizel::FormatRA(4.6175));
    EXPECT_EQ(column(7).first(), ModuleHorizel::FormatDEC(29.67));
    // A flux is written with a leading blank and without needless decimals, so 2477.0 reads "
    // 2477". The two sources that have no flux get an empty cell, not a zero.
    EXPECT_EQ(column(8), (QStringList{" 12.5", " 2477", "", ""}));
    EXPECT_TRUE(form->cmdPrint->isEnabled());
    EXPECT_TRUE(form->cmdSave->isEnabled());
    EXPECT_FALSE(form->LBLmenu->isHidden());

    host.calls.clear();
    form->OptBeam->setChecked(true);
    form->cmdGen_Click();
    EXPECT_EQ(host.calls.at(2), QStringLiteral("GetTransitList 1"));

    // A failing list still gives the view back, and says why.
    host.calls.clear();
    // The table still holds four rows from the run before, so the count of 0 below shows that a
    // failed generation also clears the old rows.
    host.failList = true;
    form->cmdGen_Click();
    EXPECT_EQ(host.calls.last(), QStringLiteral("RestoreKeepView 1"));
    EXPECT_EQ(form->LV2->topLevelItemCount(), 0);
    EXPECT_EQ(prompts.messages(),
              QStringList{QStringLiteral("Error in Procedure cmdGen_Click\r\ncatalogue gone")});
}

TEST_F(DriftWindow, SortsByTextAndFlipsOnTheSameColumn)
{
    form->cmdGen_Click();
    // "Time" is the sort column from the start: clicking it reverses the order.
    form->LV2_ColumnClick(DriftTable::Time);
    // With the month first and a single month, text order equals time order. Reversed, it runs
    // from 18 May 02:40 (CAS A) over 19:00 and 15:02 on the 17th down to 14:45.
    EXPECT_EQ(column(1), (QStringList{"CAS A", "Sun", "3C 123 LONG NA", "[p] B0329+54"}));
    // Another column sorts in the same (reversed) order.
    form->LV2_ColumnClick(DriftTable::Name);
    // The bracket ranks between the digit and the letters. By the plain codes of the capitals it
    // would come after the S of Sun, so this order also pins down how the names are compared.
    EXPECT_EQ(column(1), (QStringList{"Sun", "CAS A", "[p] B0329+54", "3C 123 LONG NA"}));
    form->LV2_ColumnClick(DriftTable::Name);
    EXPECT_EQ(column(1), (QStringList{"3C 123 LONG NA", "[p] B0329+54", "CAS A", "Sun"}));
    // RA, DECL and Flux do not sort.
    form->LV2_ColumnClick(DriftTable::Flux);
    EXPECT_EQ(column(1), (QStringList{"3C 123 LONG NA", "[p] B0329+54", "CAS A", "Sun"}));
    // Text order: with the day first, 18 April sorts after 17 May.
    host.dateFormat = QStringLiteral("DD/MM/YYYY");
    host.list.transits[2] = DateTimeValue::fromParts(2024, 4, 18, 1, 0, 0);
    form->cmdGen_Click(); // sorted again by the kept column and order
    form->LV2_ColumnClick(DriftTable::Time);
    EXPECT_EQ(column(0).first(), QStringLiteral("17/05/2024 14:45:00"));
    EXPECT_EQ(column(0).last(), QStringLiteral("18/04/2024 01:00:00"));
}

TEST_F(DriftWindow, RowCommandsUseEachRowsOwnPositionAndTime)
{
    // Sexagesimal cells would read back as whole hours and degrees.
    ModuleHorizel::ShowRADEChhmmss = true;
    // The time boxes are left alone, and the generation itself sends one RemoteUpdate. That is why
    // remoteTimes is cleared before the transit command is tested further down.
    form->cmdGen_Click();
    form->LV2_ColumnClick(DriftTable::Name); // rows move: commands follow the row
    form->selectRow(3);
    ASSERT_EQ(column(1).at(3), QStringLiteral("Sun"));
    form->mnuPointTo_Click();
    ASSERT_EQ(host.pointed.size(), 1u);
    // 3.6 hours is shown as hours, minutes and seconds in the cell, and reading that text back as
    // a number would stop at 3. The exact value shows that the command takes the position from the
    // row's data.
    EXPECT_DOUBLE_EQ(host.pointed[0].first, 3.6);
    EXPECT_DOUBLE_EQ(host.pointed[0].second, 19.3);
    form->selectRow(0);
    host.remoteTimes.clear();
    form->mnuShowTransit_Click();
    ASSERT_EQ(host.remoteTimes.size(), 1u);
    EXPECT_DOUBLE_EQ(host.remoteTimes[0], at(17, 15, 2));
    EXPECT_EQ(host.calls.last(), QStringLiteral("RemoteUpdate")) << "the map stays at the transit";
}

// "Show Transit on Sky Map" sets the map to the second the row's Time cell shows, also
// when the transit lies within a second after it (the cell shows it rounded).
TEST_F(DriftWindow, ShowTransitGoesToTheSecondTheRowShows)
{
    struct Case
    {
        // Kept as a double because the fraction is what is tested: 5.7 rounds up to 6, 5.2 down to
        // 5, and 59.6 reaches 60 and so passes into the next minute.
        double seconds;   // of the transit after 15:02:00
        int shownSeconds; // in the Time cell
    };
    for (const Case c : {Case{5.7, 6}, Case{5.2, 5}, Case{59.6, 60}, Case{0.0, 0}}) {
        SCOPED_TRACE(c.seconds);
        // Drops the fixture's four sources, so that row 0 is the one source of this case whatever
        // the sort order is.
        host.list = {};
        host.add(QStringLiteral("A"), 4.6, 29.0,
                 DateTimeValue::fromParts(2024, 5, 17, 15, 2, c.seconds), 1.0);
        form->cmdGen_Click();
        form->selectRow(0);
        host.remoteTimes.clear();
        form->mnuShowTransit_Click();
        ASSERT_EQ(host.remoteTimes.size(), 1u);
        // For 59.6 the shown second is 60, which carries over: the expected moment is 15:03:00.
        // Taking the parts back out of it below gives the carried minute and second for the text
        // comparison.
        const double shown = DateTimeValue::fromParts(2024, 5, 17, 15, 2, c.shownSeconds);
        EXPECT_DOUBLE_EQ(host.remoteTimes[0], shown);
        const DateTimeValue::Parts p = DateTimeValue::toParts(shown);
        EXPECT_TRUE(column(0).at(0).endsWith(QStringLiteral(" %1:%2:%3")
                                                 .arg(p.hour, 2, 10, QLatin1Char('0'))
                                                 .arg(p.minute, 2, 10, QLatin1Char('0'))
                                                 .arg(p.second, 2, 10, QLatin1Char('0'))))
            << column(0).at(0).toStdString();
        // The picker of the main map shows the date-time to the millisecond, cut to
        // the second: it must read the row's second.
        EXPECT_EQ(DateTimeValue::toQDateTime(host.remoteTimes[0]).toString("HH:mm:ss"),
                  column(0).at(0).right(8));
    }
}

TEST_F(DriftWindow, SavesWithTheProposedNameAndRemembersTheFolder)
{
    form->cmdGen_Click();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("2405171430MDR.txt"));
    // Answers are used up in the order they are queued, so this must match the order of the
    // questions: first whether to include the header, then the path.
    prompts.answer(Platform::MsgResult::No).answer(path);
    form->cmdSave_Click();
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[0].text, QStringLiteral("Include Header Info?"));
    EXPECT_EQ(prompts.asked[0].title, QStringLiteral("Drift Scan Table Save"));
    EXPECT_EQ(prompts.asked[1].text, QStringLiteral("Save Drift Scan Table as Text File"));
    // For a file dialog the prompter notes the starting folder as the title and the proposed name
    // as the extra text. Nothing has been saved yet, so the dialog starts in the program folder.
    EXPECT_EQ(prompts.asked[1].title, Platform::programFolder());
    EXPECT_EQ(prompts.asked[1].extra, QStringLiteral("2405171430MDR.txt"));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(saved.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 6); // heading, four rows, and the end after the last CR LF
    EXPECT_EQ(lines[0],
              QStringLiteral("Transit      \t\tName    \tTrans. Alt  \tEnter Beam "
                             "\tLeave Beam \tVert. Offset\t RA hr\t\t DECL deg\tFlux Jy"));
    // The fourth row is the Sun, which was added last. It has no flux, so its line also shows how
    // an empty cell is written.
    const DriftTable::Row &sun = form->rows().at(3);
    // Short cells are filled with blanks to eight characters and each ends in a tab, the last one
    // too. The Sun at 19:00 enters at 18:45:36 and leaves at 19:14:24, and its offset is 30 - 19.3
    // = 10.70. The missing flux becomes eight blanks, which keeps the columns in step.
    EXPECT_EQ(lines[4], QStringLiteral("05/17/2024 19:00:00\tSun     \t") + sun.cells[2] +
                            QStringLiteral("\t18:45   \t19:14   \t10.70   \t") +
                            TextTableFile::padRight(sun.cells[6], 8) + QStringLiteral("\t") +
                            TextTableFile::padRight(sun.cells[7], 8) +
                            QStringLiteral("\t        \t"));
    EXPECT_EQ(Platform::GetSetting("Horizel1", "Settings", "DriftSaveDir"), dir.path());

    // With the header; the next dialog opens in the remembered folder.
    const QString second = dir.filePath(QStringLiteral("with header"));
    prompts.asked.clear();
    prompts.answer(Platform::MsgResult::Yes).answer(second);
    form->cmdSave_Click();
    EXPECT_EQ(prompts.asked[1].title, dir.path());
    QFile withHeader(second + QStringLiteral(".txt"));
    ASSERT_TRUE(withHeader.open(QIODevice::ReadOnly));
    const QStringList h = QString::fromLatin1(withHeader.readAll()).split(QStringLiteral("\r\n"));
    // Six header lines come before the column heading. Numbers carry a leading blank, and a value
    // below one has no zero before its point, so 0.1 reads " .1". The beam azimuth of the printed
    // header does not appear among them.
    EXPECT_EQ(h.mid(0, 7), (QStringList{"Horizel Drift Scan Table", "Latitude: 40:30:00.0",
                                        "Longitude: 105:15:00.0 W", "Beam Elevation:  60",
                                        "NS Beam Width:  2.5 degrees.",
                                        "EW Beam Width:  .1 degrees.", lines[0]}));

    // A failed save says so and leaves the remembered folder.
    prompts.asked.clear();
    prompts.answer(Platform::MsgResult::No)
        .answer(dir.filePath(QStringLiteral("missing/folder/t.txt")));
    form->cmdSave_Click();
    // The yes/no question about the header counts as a message as well, so the error is the second
    // one, at index 1.
    ASSERT_EQ(prompts.messages().size(), 2);
    EXPECT_TRUE(prompts.messages().at(1).startsWith(QStringLiteral("Error saving: ") +
                                                    dir.filePath(QStringLiteral("missing"))));
    EXPECT_EQ(Platform::GetSetting("Horizel1", "Settings", "DriftSaveDir"), dir.path());

    // Cancelled: nothing written.
    prompts.asked.clear();
    // The header question alone gets an answer. The path dialog finds none queued and counts as
    // cancelled, and the total of two shows that no further message follows.
    prompts.answer(Platform::MsgResult::No);
    form->cmdSave_Click();
    EXPECT_EQ(prompts.asked.size(), 2u);
}

TEST_F(DriftWindow, PrintsTheHeaderHeadingAndPaddedRows)
{
    host.list = {};
    form->cmdGen_Click();
    EXPECT_TRUE(form->cmdPrint->isEnabled()) << "an empty table still prints";
    DriftTable::HeaderValues east = host.headerValues();
    east.DisplayWest = false;
    // Without rows the layout can be counted: ten blank lines, seven header lines, the rule and
    // the column heading make 19.
    const QStringList lines = DriftTable::printLines({}, east);
    ASSERT_EQ(lines.size(), 19);
    EXPECT_EQ(lines.mid(0, 10), QStringList(QVector<QString>(10).toList()));
    EXPECT_EQ(lines[10], QStringLiteral("\tHorizel Drift Scan Table"));
    // East longitude is the western one taken from the full circle: 360 - 105.25 = 254.75 degrees,
    // written as 254:45:00.0.
    EXPECT_EQ(lines[12], QStringLiteral("\tLongitude: 254:45:00.0 E"));
    EXPECT_EQ(lines[14], QStringLiteral("\tBeam Azimuth:  180"));
    EXPECT_EQ(lines[17], QString(QStringLiteral("\t")) + QString(105, QLatin1Char('_')));
    EXPECT_EQ(lines[18], QStringLiteral("\tTransit                   \t\tName    \tTrans. EL   "
                                        "\tEnter\tLeave\tOffset\tRA hr\tDECL\tFlux Jy"));

    DriftTable::Row row;
    row.cells = {"T", "CAS A", "71.20 N.", "01:00", "02:00", "28.80", "23.39", "58.80", ""};
    // Without header values the seven header lines are left out, and the single row ends up last,
    // at index 11.
    const QStringList one = DriftTable::printLines({row}, std::nullopt);
    ASSERT_EQ(one.size(), 12);
    // The time cell is not padded but is followed by a column of eight blanks of its own. The
    // remaining cells are filled to eight characters, the empty flux included.
    EXPECT_EQ(one[11], QStringLiteral("\tT\t        \tCAS A   \t71.20 N.\t01:00   \t02:00   "
                                      "\t28.80   \t23.39   \t58.80   \t        \t"));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("drift.pdf"));
    ToolPrinter::setPrinterChooser(ToolPrinter::pdfChooser(pdf));
    prompts.answer(Platform::MsgResult::Yes);
    form->cmdPrint_Click();
    EXPECT_EQ(prompts.asked.at(0).title, QStringLiteral("Drift Scan Table Print"));
    EXPECT_TRUE(QFile::exists(pdf));
    ToolPrinter::setPrinterChooser(ToolPrinter::pdfChooser(QString()));
    form->cmdPrint_Click();
    // The two messages are the header questions of the two prints, one each. An error or notice
    // after the cancelled dialog would make it three.
    EXPECT_EQ(prompts.messages().size(), 2) << "a cancelled printer dialog says nothing more";
}

// The printed table read back from the PDF: every cell of every row stands under its
// own heading, none is missing and none runs past the page, for short and long names,
// rows with and without a flux, and RA/Dec in decimal and in sexagesimal form.
TEST_F(DriftWindow, ThePrintedTableHasEveryValueUnderItsHeading)
{
    for (const bool sexagesimal : {false, true}) {
        SCOPED_TRACE(sexagesimal ? "sexagesimal" : "decimal");
        // Has to be set before the generation, because the RA and Dec cells get their text when
        // the rows are made.
        ModuleHorizel::ShowRADEChhmmss = sexagesimal;
        form->cmdGen_Click();
        ASSERT_EQ(form->rows().size(), 4);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("drift.pdf"));
        ToolPrinter::setPrinterChooser(ToolPrinter::pdfChooser(pdf));
        prompts.answer(Platform::MsgResult::Yes);
        form->cmdPrint_Click();

        QStringList header = DriftTable::printLines({}, host.headerValues());
        // Cuts the 19 lines down to the eight from the title to the rule. The ten blank lines in
        // front go, and so does the column heading at the end, which makes 11 in all.
        header = header.mid(10, header.size() - 11);
        ASSERT_TRUE(header.first().contains(QStringLiteral("Horizel Drift Scan Table")));
        expectPrintedDriftTable(pdf, form->rows(), header);
        ToolPrinter::setPrinterChooser({});
    }
}

// Needs no window or host: the file name and the rows are computed from the arguments alone.
TEST(DriftTableText, ProposedFileNameAndTransitElevations)
{
    EXPECT_EQ(DriftTable::proposedFileName(kStart), QStringLiteral("2405171430MDR.txt"));
    DriftTable::Transits list;
    list.names << "A"
               << "B";
    list.ras << 1 << 2;
    list.decs << 60 << 10;
    list.enters << 0 << 0;
    list.leaves << 0 << 0;
    list.transits << 0 << 0;
    // At latitude 40 a source at Dec 60 culminates 20 degrees north of the zenith, so 70.00 N.,
    // and one at Dec 10 is 30 degrees south of it, so 60.00 S. The flux list is left empty, which
    // must give empty cells and not a read past its end.
    const auto rows = DriftTable::makeRows(list, {QStringLiteral("MM/DD/YYYY"), 40.0, 0.0});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].cells[DriftTable::TransALT], QStringLiteral("70.00 N."));
    EXPECT_EQ(rows[1].cells[DriftTable::TransALT], QStringLiteral("60.00 S."));
    EXPECT_TRUE(rows[0].cells[DriftTable::Flux].isEmpty());
}

} // namespace
