// Information windows, object watches, the "Window" menu, the flux plot command and the
// drops, in the real main window on the real map with the real helper library.
#include "InfoTestSupport.h"
#include "InfoWindowFixture.h"

#include "window/FormHyperInfo.h"
#include "window/FormMain.h"
#include "window/FormObjectWatch.h"
#include "window/OpenWindows.h"
#include "window/SkyServices.h"
#include "window/StartUp.h"
#include "window/WindowInfo.h"

#include "astro/DateTimeValue.h"
#include "astro/ModuleHorizel.h"
#include "astrotext/AngleText.h"
#include "info/FluxPlotCommand.h"
#include "info/InfoPage.h"
#include "info/MapDrops.h"
#include "info/ObjectWatches.h"
#include "info/SourceList.h"
#include "platform/Cp1252.h"
#include "platform/Internet.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"
#include "platform/UrlOpener.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeWidget>

using namespace Horizel;
using InfoTest::source;

namespace {

// Keeps the order of OpenWindows::loaded(). The tests index the result by opening order, so
// hype[0] must be the window opened first and watches()[1] the second watch.
QList<QWidget *> windowsTagged(const QString &tag)
{
    QList<QWidget *> out;
    for (QWidget *w : OpenWindows::loaded()) {
        if (OpenWindows::tagOf(w) == tag)
            out.append(w);
    }
    return out;
}

// Every window with the watch tag is expected to be a FormObjectWatch; one of another class would
// appear here as a null pointer, because qobject_cast does not skip it.
QList<FormObjectWatch *> watches()
{
    QList<FormObjectWatch *> out;
    for (QWidget *w : windowsTagged(QStringLiteral("Object Watch")))
        out.append(qobject_cast<FormObjectWatch *>(w));
    return out;
}

// Builds a list entry with a single flux point, 5.0 at 408.0, and an empty help page. The long
// name text uses the "Name = ..." line form with CR LF, while the short name is set separately,
// since windows and pages read both.
Info::SourceListEntry entryNamed(const QString &name, double ra, double dec)
{
    Info::SourceListEntry e;
    e.RA = ra;
    e.Dec = dec;
    e.Freq[0] = 408.0;
    e.Flux[0] = 5.0;
    e.setNames(QStringLiteral("Name = ") + name + QStringLiteral("\r\n"));
    e.setShortName(name);
    e.setHelpPage(QString());
    return e;
}

// Opens the real main window with a small, known sky. Tests put entries into the shared source
// list with addEntry, pass the returned index to the info() service, and look at the result
// through the window lists, the menu captions and the recorded prompts. The source list and the
// flux plot opener are global, so SetUp and TearDown must reset them between tests.
class InfoPagesWindowTest : public InfoTest::SkyWindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        openWindow();
        FormMainCore &c = core();
        WindowCatalogs &cat = catalogs();
        // The sources stand in ascending RA (0.05, 6.00, 23.90). The drop test depends on this
        // order when it checks where a record is inserted.
        cat.sources.Sources = {source(0.05, 10.0, 12.5, QStringLiteral("3C 2")),
                               source(6.00, 10.0, 50.0, QStringLiteral("Far")),
                               source(23.90, 9.0, 1.25, QStringLiteral("3C 461"))};
        // With no pulsars and no solar system bodies, listings can only find the three sources
        // above.
        cat.pulsars.Pulsars.clear();
        hideSunMoonAndPlanets();
        c.state.settings.ShowPulsars = false;
        c.SetFixedTime();
        c.map().RefreshView(MapLimits{2.0, 22.0, 40.0, -40.0});
        // These switches are global, so a value left by another test would last into this one. The
        // expected transit altitude "70.0 N" is written in the decimal form.
        ModuleHorizel::ShowRADEChhmmss = false;
        ModuleHorizel::ShowALTAZhhmmss = false;
        // A single blank entry fills index 0, so the first addEntry of a test returns 1.
        Info::SourceList() = QVector<Info::SourceListEntry>(1);
    }
    void TearDown() override
    {
        // The tag finds information windows and watches. The cast is needed as well for the
        // additional windows of "More Info", which carry no tag and would otherwise stay open into
        // the next test.
        for (QWidget *w : OpenWindows::loaded()) {
            const QString tag = OpenWindows::tagOf(w);
            if (tag == QLatin1String("HYPE") || tag == QLatin1String("Object Watch") ||
                qobject_cast<FormHyperInfo *>(w))
                FormHyperInfo::unload(w);
        }
        closeWindow();
        // The opener is global and outlives the main window that installed it. Emptying it after
        // the window has closed keeps a later test from calling into a window that is gone.
        Info::fluxPlotOpener() = {};
        WindowTest::TearDown();
    }

    // Reads up to eight numbered entries, such as mnuInfo1 to mnuInfo8, and skips hidden ones, so
    // the size of the result is the number of entries shown. The caption comes from the action's
    // data, not from its display text. Call openWindowMenu() first, because the entries are filled
    // only then.
    QStringList menuCaptions(const char *prefix)
    {
        QStringList out;
        for (int i = 1; i <= 8; ++i) {
            QAction *a = window->menuItem(QString::fromLatin1(prefix) + QString::number(i));
            if (a && a->isVisible())
                out.append(a->data().toString());
        }
        return out;
    }
    // The menu brings its entries and their enabled state up to date when it is about to show.
    // Emitting the signal by hand does that without a popup, which would need an event loop.
    void openWindowMenu()
    {
        QMenu *menu = window->menuItem(QStringLiteral("mnuWindow"))->menu();
        emit menu->aboutToShow();
    }
    // The returned index is the handle that MoreInfo and AddObjectWatch take; it holds only as
    // long as the list is not replaced or reordered.
    int addEntry(const Info::SourceListEntry &e)
    {
        Info::SourceList().append(e);
        return static_cast<int>(Info::SourceList().size() - 1);
    }
    // A drop of a drag started on `sourceName`; an empty name: a drag that carries only
    // a catalogue record, as the catalogue editor's handle starts it.
    void drop(const QByteArray &sourceName, QPointF at, const QByteArray *record = nullptr)
    {
        QMimeData data;
        if (!sourceName.isEmpty())
            data.setData(QString::fromLatin1(Info::kDragSourceMime), sourceName);
        if (record)
            data.setData(QString::fromLatin1(Info::kSourceRecordMime), *record);
        // The events go straight to the map control, in the order Qt delivers them: enter first,
        // then the drop. The position is in the control's own pixels.
        QWidget *pic1 = window->control(QStringLiteral("Pic1"));
        QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pic1, &enter);
        // A failed ASSERT leaves only this helper: the drop is then not sent, but the calling test
        // runs on with the failure recorded.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pic1, &dropped);
    }
};

} // namespace

// The page keeps its text ("&nbsp;&nbsp( " in the RA, Dec and galactic lines), and the
// information window shows it as a browser does: non-breaking spaces, no "&nbsp".
TEST_F(InfoPagesWindowTest, TheInformationWindowShowsTheSpacesOfThePageAsABrowserDoes)
{
    const int v = addEntry(entryNamed(QStringLiteral("3C 274"), 12.51, 12.39));
    info().MoreInfo(v);
    const QList<QWidget *> hype = windowsTagged(QStringLiteral("HYPE"));
    ASSERT_EQ(hype.size(), 1);
    // The raw text keeps the non-breaking spaces that the plain text turns into blanks.
    const QString shown = qobject_cast<FormHyperInfo *>(hype[0])->Browser->document()->toRawText();
    EXPECT_FALSE(shown.contains(QStringLiteral("&nbsp"))) << shown.toStdString();
    // The raw text marks line breaks with U+2028 and paragraph ends with U+2029, so both split
    // lines here besides a plain newline. Only lines with one of the three starts are checked.
    for (const QString &line :
         shown.split(QRegularExpression(QStringLiteral("[\\x{2028}\\x{2029}\\n]")))) {
        for (const char *start : {"Right Ascension: ", "Declination: ", "Galactic Longitude: "}) {
            if (line.startsWith(QString::fromLatin1(start))) {
                EXPECT_TRUE(line.contains(QStringLiteral("\u00a0( "))) << line.toStdString();
            }
        }
    }
    // The file on disk still has the reference without its semicolon, which shows that the repair
    // is made for display and not when the page is written.
    QFile page(Info::infoPagePath());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(page.readAll().contains("&nbsp;&nbsp( "));
}

TEST(InfoWindowReferences, LegacyReferencesGetTheirSemicolonOutsideTags)
{
    // The rows cover the limits of the repair. A reference that already ends in a semicolon stays
    // as it is, the known name at the start of a longer word is split off ("&notit" becomes
    // "&not;it"), unknown names and a lone ampersand are left alone, and "&amp=2" inside the href
    // is untouched because it stands within a tag. The last row ends right after the name, with no
    // character following.
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"a&nbsp;&nbsp( 1", "a&nbsp;&nbsp;( 1"},
        {"&nbsp;&nbsp;&nbsp;&nbsp( x", "&nbsp;&nbsp;&nbsp;&nbsp;( x"},
        {"&amp b", "&amp; b"},
        {"&notin; &notit", "&notin; &not;it"},
        {"&copy2026", "&copy;2026"},
        {"&unknown x", "&unknown x"},
        {"& alone", "& alone"},
        {"<a href=\"x?a=1&amp=2\">&lt</a>", "<a href=\"x?a=1&amp=2\">&lt;</a>"},
        {"&nbsp", "&nbsp;"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormHyperInfo::withBrowserReferences(QString::fromLatin1(c.in)),
                  QString::fromLatin1(c.out))
            << c.in;
}

TEST_F(InfoPagesWindowTest, InformationWindowsOpenFollowTheMenuAndAreRebuilt)
{
    // Checked before any window is open: both submenus must be disabled while they have nothing to
    // list.
    openWindowMenu();
    EXPECT_FALSE(window->menuItem(QStringLiteral("mnuInfoWindows"))->isEnabled());
    EXPECT_FALSE(window->menuItem(QStringLiteral("mnuObjectWatches"))->isEnabled());

    // The help file has to exist before MoreInfo runs, because the window is expected to find it
    // as MoreFile although the entry's own help page is empty. Its two links serve the click
    // checks further down.
    QDir().mkpath(Info::helpFolder());
    QFile help(Info::helpFolder() + QStringLiteral("Vir_A.htm"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.write("<html><body>About Virgo A <a href=\"https://example.org/a\">web</a> "
               "<a href=\"file:///etc/passwd\">file</a></body></html>");
    help.close();

    Info::SourceListEntry virgo = entryNamed(QStringLiteral("3C 274"), 12.51, 12.39);
    // The third line is markup inside catalogue text; it must reach the page escaped and be
    // displayed literally.
    virgo.setNames(QStringLiteral("Name = 3C 274\r\nName = Vir A\r\n<script>x</script>\r\n"));
    const int v = addEntry(virgo);
    const int o = addEntry(entryNamed(QStringLiteral("Other"), 1.0, 10.0));
    info().MoreInfo(v);
    info().MoreInfo(o);
    // Asking for the same object again opens another window, so three are expected. Watches behave
    // differently: there a known name shows the existing window.
    info().MoreInfo(v);
    QList<QWidget *> hype = windowsTagged(QStringLiteral("HYPE"));
    ASSERT_EQ(hype.size(), 3);
    auto *first = qobject_cast<FormHyperInfo *>(hype[0]);
    ASSERT_NE(first, nullptr);
    // The title carries the short name padded with blanks to 15 characters, while hHypeName holds
    // it trimmed.
    EXPECT_EQ(first->windowTitle(), QStringLiteral("3C 274         "));
    EXPECT_EQ(first->hHypeName, QStringLiteral("3C 274"));
    EXPECT_EQ(first->SearchIndex, v);
    EXPECT_FALSE(first->cmdMoreInfo->isHidden());
    EXPECT_EQ(first->MoreFile, Info::helpFolder() + QStringLiteral("Vir_A.htm"));
    EXPECT_TRUE(qobject_cast<FormHyperInfo *>(hype[1])->cmdMoreInfo->isHidden());
    // The page file holds the latest page; catalogue text shows as text.
    QFile page(Info::infoPagePath());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray bytes = page.readAll();
    EXPECT_TRUE(bytes.contains("&lt;script&gt;x&lt;/script&gt;"));
    EXPECT_FALSE(bytes.contains("<script>"));
    EXPECT_TRUE(first->Browser->toPlainText().contains(QStringLiteral("<script>x</script>")));

    openWindowMenu();
    EXPECT_TRUE(window->menuItem(QStringLiteral("mnuInfoWindows"))->isEnabled());
    EXPECT_EQ(
        menuCaptions("mnuInfo"),
        (QStringList{QStringLiteral("3C 274"), QStringLiteral("Other"), QStringLiteral("3C 274")}));

    // "More Info": a second window without a tag, never listed or closed by a listing.
    QPointer<FormHyperInfo> second = first->cmdMoreInfo_Click();
    EXPECT_EQ(second->windowTitle(), QStringLiteral("3C 274           Additional Info"));
    EXPECT_TRUE(second->cmdMoreInfo->isHidden());
    EXPECT_TRUE(second->Browser->toPlainText().contains(QStringLiteral("About Virgo A")));
    {
        // The recorder has to exist before the clicks, so that the web link is noted in it.
        Platform::RecordingUrlOpener opener;
        emit second->Browser->anchorClicked(QUrl(QStringLiteral("https://example.org/a")));
        emit second->Browser->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
        ASSERT_EQ(opener.requested.size(), 1) << "only web links leave the viewer";
        EXPECT_EQ(opener.requested[0], QUrl(QStringLiteral("https://example.org/a")));
    }

    // The entry of the first information window brings it forward.
    window->menuItem(QStringLiteral("mnuInfo2"))->trigger();

    // A time change: the windows close and come back for the objects still listed, in
    // the order of the new listing. "Other" (1 h) lies outside the listed area.
    info().InfoPointRA = 12.5;
    // The point lies close to 3C 274 at 12.51 h and 12.39 degrees, so a new listing around it
    // finds that source again.
    info().InfoPointDec = 12.0;
    info().InfoPointSet = true;
    // Renaming the list entry shows that the rebuild does not go by the old list: both windows
    // must come back as 3C 274, the name they hold themselves and the one in the replaced
    // catalogue.
    Info::SourceList()[v].ShortName = QStringLiteral("changed        ");
    catalogs().sources.Sources = {source(12.51, 12.39, 198.0, QStringLiteral("3C 274"))};
    info().UpdateHypeWindows();
    // Deferred deletions run only from an event loop, which the test does not have. Sending them
    // by hand removes the closed windows before the count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    hype = windowsTagged(QStringLiteral("HYPE"));
    ASSERT_EQ(hype.size(), 2) << "noted twice, opened twice; Other is gone";
    for (QWidget *w : hype)
        EXPECT_EQ(qobject_cast<FormHyperInfo *>(w)->hHypeName, QStringLiteral("3C 274"));
    // A QPointer becomes null when its window is deleted, so this proves that the additional
    // window outlived the rebuild.
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isVisible());

    // A new listing closes them all; the additional window stays.
    info().DoInfo(WindowInfoService::ListAt::LastPoint);
    EXPECT_TRUE(windowsTagged(QStringLiteral("HYPE")).isEmpty());
    EXPECT_TRUE(second && second->isVisible());
    openWindowMenu();
    EXPECT_FALSE(window->menuItem(QStringLiteral("mnuInfoWindows"))->isEnabled());
    FormHyperInfo::unload(second);
}

TEST_F(InfoPagesWindowTest, NineInformationWindowsListTheFirstEight)
{
    for (int i = 0; i < 9; ++i)
        info().MoreInfo(addEntry(entryNamed(QStringLiteral("S%1").arg(i), 1.0 + i, 0.0)));
    openWindowMenu();
    const QStringList shown = menuCaptions("mnuInfo");
    ASSERT_EQ(shown.size(), 8);
    EXPECT_EQ(shown.first(), QStringLiteral("S0"));
    // S0 to S8 are open, but the menu has eight places, so S8 is left out of the listing. It still
    // counts as an information window, and RemoveHypeWindows must close it too.
    EXPECT_EQ(shown.last(), QStringLiteral("S7"));
    info().RemoveHypeWindows();
    EXPECT_TRUE(windowsTagged(QStringLiteral("HYPE")).isEmpty());
}

TEST(ObjectWatchText, TransitsInShowsWholeDaysBeforeTheHours)
{
    // The time is rounded to whole seconds before it is split into days and hours. For example,
    // 86399.6 seconds becomes 86400 and shows as "1d 00:00:00", never as 24 hours or 60 seconds.
    // In 1.25 days the remaining 21600 seconds give 06:00:00, and below one day the day part is
    // dropped.
    const struct
    {
        double days;
        const char *text;
    } cases[] = {
        {0.0, "00:00:00"},
        {0.5 + 61.0 / 86400.0, "12:01:01"},
        {1.25, "1d 06:00:00"},
        {(86400.0 - 0.4) / 86400.0, "1d 00:00:00"}, // rounds up into the next day
        {2.0 + 3661.0 / 86400.0, "2d 01:01:01"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormObjectWatch::transitsInText(c.days), QString::fromLatin1(c.text)) << c.days;
}

TEST_F(InfoPagesWindowTest, WatchesFollowTheirObjectsAreCappedSavedAndRestored)
{
    // A reference to the working view, so later reads of working.ViewDate see the date in use at
    // that moment.
    ViewRecord &working = core().views().Views[0];
    working.Latitude = 40.0;
    working.Longitude = 75.0;
    working.ViewDate = DateTimeValue::fromParts(2024, 3, 20, 22, 0, 0);
    // A watch computes with the observer in use.
    SkyMap::sharedState().ObserverLatitude = 40.0;
    SkyMap::sharedState().ObserverLongitude = 75.0;

    const int high = addEntry(entryNamed(QStringLiteral("North60"), 10.0, 60.0));
    ASSERT_FALSE(info().AddObjectWatch(high));
    // The tests count windows because the return value does not tell whether one was added: the
    // call is also false for a name already watched and for a ninth watch.
    ASSERT_EQ(watches().size(), 1);
    FormObjectWatch *w = watches()[0];
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Watch: North60"));
    // The altitude at transit is 90 - |40 - 60| = 70 degrees; the declination is greater than the
    // latitude, so the object passes north of the zenith.
    EXPECT_EQ(w->LBLTransitALT->text(), QStringLiteral("70.0 N"));
    // The next transit of RA 10 h, and the time until then, counted from the view time.
    const QRegularExpression hms(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
    EXPECT_TRUE(hms.match(w->LBLNextTransit->text()).hasMatch())
        << w->LBLNextTransit->text().toStdString();
    // Both sides are in days. The label is turned back from hours, minutes and seconds, and may
    // differ from the computed value by two minutes (2.0 / 1440.0).
    const double untilTransit = ModuleHorizel::TimeToTransit(
        ModuleHorizel::CalcLST(working.ViewDate, working.Longitude), 10.0);
    // Three parts are expected because the next transit is less than a day away, so the text has
    // no day prefix.
    const QStringList in = w->LBLTransitTime->text().split(QLatin1Char(':'));
    ASSERT_EQ(in.size(), 3);
    const double shownDays = (in[0].toInt() * 3600 + in[1].toInt() * 60 + in[2].toInt()) / 86400.0;
    EXPECT_NEAR(shownDays, untilTransit, 2.0 / 1440.0);
    EXPECT_EQ(w->LBLRA->text(), ModuleHorizel::FormatRA(10.0));
    EXPECT_EQ(w->LBLDec->text(), ModuleHorizel::FormatDEC(60.0));
    EXPECT_FALSE(w->wAutoStart);
    EXPECT_LT(w->height(), w->fullHeight()) << "folded at first";
    w->LBLOPT_Click();
    EXPECT_EQ(w->height(), w->fullHeight());
    EXPECT_EQ(w->LBLOPT->text(), QStringLiteral("options ^"));
    w->LBLOPT_Click();
    EXPECT_EQ(w->LBLOPT->text(), QStringLiteral("options v"));

    // The same name, in another case and with blanks, shows the watch that is there.
    ASSERT_FALSE(info().AddObjectWatch(-99, QStringLiteral("  north60 "), 1.0, 1.0));
    // Names are compared without outer blanks and without regard to case, and the different
    // position passed in (1.0, 1.0) does not make it another object.
    EXPECT_EQ(watches().size(), 1);

    // A planet by name follows its computed position.
    ASSERT_FALSE(info().AddObjectWatch(-99, QStringLiteral(" JUPITER "), 1.0, 1.0, true, true));
    FormObjectWatch *jupiter = watches()[1];
    double ra = 0.0;
    double dec = 0.0;
    // The position given in the call was 1.0, 1.0, so a label that matches the computed RA shows
    // that the name decides. Index 3 selects Jupiter here.
    ModuleHorizel::PlanetRADEC(working.ViewDate, 3, ra, dec);
    EXPECT_EQ(jupiter->LBLRA->text(), ModuleHorizel::FormatRA(ra));
    EXPECT_TRUE(jupiter->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(jupiter->chkOnTop->isChecked());
    // The box is clicked twice, off and on again, and the window flag must follow each time. It
    // ends on top, which the saved record checked below relies on.
    jupiter->chkOnTop->click();
    EXPECT_FALSE(jupiter->windowFlags() & Qt::WindowStaysOnTopHint);
    jupiter->chkOnTop->click();
    EXPECT_TRUE(jupiter->windowFlags() & Qt::WindowStaysOnTopHint);

    // Eight at most; hidden watches count and are still listed.
    jupiter->LBLHide_Click();
    EXPECT_FALSE(jupiter->isVisible());
    // Six more watches, W2 to W7, join North60 and the hidden Jupiter watch to make eight.
    for (int i = 2; i < 8; ++i)
        ASSERT_FALSE(info().AddObjectWatch(-99, QStringLiteral("W%1").arg(i), 1.0 + i, 5.0));
    ASSERT_EQ(watches().size(), 8);
    ASSERT_FALSE(info().AddObjectWatch(-99, QStringLiteral("Ninth"), 3.0, 3.0));
    EXPECT_EQ(watches().size(), 8);
    EXPECT_EQ(prompts.messages().last(), QStringLiteral("Max number of Object Watches is 8."));
    ASSERT_FALSE(info().AddObjectWatch(-99, QStringLiteral("W5"), 3.0, 3.0));
    // Still the one message from the refused ninth watch: the search for an existing name must
    // come before the limit is tested.
    EXPECT_EQ(prompts.messages().size(), 1) << "a watched object is shown even with eight";
    openWindowMenu();
    const QStringList listed = menuCaptions("mnuObject");
    ASSERT_EQ(listed.size(), 8);
    // The menu shows the name just as it was passed in, with its blanks; trimming happens for
    // comparing and saving.
    EXPECT_EQ(listed[1], QStringLiteral(" JUPITER "));
    window->menuItem(QStringLiteral("mnuObject2"))->trigger();
    EXPECT_TRUE(jupiter->isVisible()) << "its menu entry shows a hidden watch";

    // The clock refreshes every watch in real time.
    jupiter->LBLHide_Click();
    // Zero is a marker that a refresh must overwrite. The watch is hidden first, so the check also
    // covers windows nobody sees.
    jupiter->wTime = 0.0;
    core().SetRealTime(false);
    // The test clock does not run by itself; it is moved on by one second and the timer handler is
    // called directly.
    clock.advanceSecs(1);
    core().Timer1_Timer();
    EXPECT_DOUBLE_EQ(jupiter->wTime, core().views().Views[0].ViewDate) << "hidden: still refreshed";

    // Only watches marked for the next start are saved, with their on-top state.
    w->chkAutoStart->click();
    EXPECT_TRUE(w->wAutoStart);
    info().SaveObjectWatches();
    const Info::WatchFileContent stored = Info::readWatchFile(Info::watchesPath());
    ASSERT_TRUE(stored.ok);
    // North60 was ticked just now, while Jupiter was created with both of its options already
    // switched on. The watches W2 to W7 are marked for neither, so they are not written.
    ASSERT_EQ(stored.records.size(), 2);
    EXPECT_EQ(stored.records[0].ShortName, QStringLiteral("North60        "));
    EXPECT_FALSE(stored.records[0].OnTop);
    // A stored name is trimmed first and then padded to 15 characters, so " JUPITER " loses its
    // leading blank.
    EXPECT_EQ(stored.records[1].ShortName, QStringLiteral("JUPITER        "));
    EXPECT_TRUE(stored.records[1].OnTop);

    // Restored at the next start: auto-start ticked, on top as stored.
    for (FormObjectWatch *x : watches())
        FormHyperInfo::unload(x);
    // The old watches must really be gone before loading; a remaining one would be counted, or be
    // found by name in place of a new window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(watches().isEmpty());
    info().LoadWatches();
    ASSERT_EQ(watches().size(), 2);
    EXPECT_TRUE(watches()[0]->chkAutoStart->isChecked());
    EXPECT_TRUE(watches()[1]->onTopChecked());
    EXPECT_TRUE(watches()[1]->windowFlags() & Qt::WindowStaysOnTopHint);
    // A restored watch keeps the padded name from the file, unlike the first one, which kept the
    // text of the call.
    EXPECT_EQ(watches()[1]->wObjectName, QStringLiteral("JUPITER        "));
}

TEST_F(InfoPagesWindowTest, ADamagedWatchFileOpensNothingAndSaysSo)
{
    Info::WatchRecord r;
    r.ShortName = Info::watchNameField(QStringLiteral("Sun"));
    r.RA = 1.0;
    r.Dec = 2.0;
    QDir().mkpath(QFileInfo(Info::watchesPath()).absolutePath());
    QFile f(Info::watchesPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A complete, valid record followed by seven stray bytes. The file as a whole is rejected, so
    // even the good record opens no watch.
    f.write(r.encode() + QByteArray(7, 'x'));
    f.close();
    info().LoadWatches();
    EXPECT_TRUE(watches().isEmpty());
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].startsWith(
        QStringLiteral("There was error loading your Watch Object File:\r\n")));
}

TEST_F(InfoPagesWindowTest, PlotFluxOpensThePlotAndChecksPulsars)
{
    info().DoInfo(WindowInfoService::ListAt::WholeView);
    // Row 0 is selected below, so the listing needs at least one row.
    ASSERT_GE(info().rows().rows().size(), 1);
    QAction *plot = window->menuItem(QStringLiteral("mnuPlotFlux"));
    ASSERT_NE(plot, nullptr);
    EXPECT_TRUE(plot->isEnabled()) << "the window opens the real flux plot";

    // The requests are caught here instead of opening the plot; the window's own opener
    // comes back when the test ends.
    const Info::FluxPlotOpener real = Info::fluxPlotOpener();
    // Restoring in a destructor puts the opener back even when an ASSERT leaves the test early.
    struct Restore
    {
        Info::FluxPlotOpener opener;
        ~Restore() { Info::fluxPlotOpener() = opener; }
    } restore{real};
    QList<Info::FluxPlotRequest> opened;
    Info::fluxPlotOpener() = [&](const Info::FluxPlotRequest &r) { opened.append(r); };
    info().selectRow(0);
    QMenu *popList = window->findChild<QMenu *>(QStringLiteral("mnuPopList"));
    ASSERT_NE(popList, nullptr);
    // The popup menu sets the state of its commands when it is about to show, so this has to come
    // after the row is selected. A disabled action would ignore trigger().
    emit popList->aboutToShow();
    EXPECT_TRUE(plot->isEnabled());
    plot->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].fq[0], 408.0);

    // A pulsar without fluxes: the message, no window.
    const auto entry = info().GetSrcListIndex();
    // GetSrcListIndex leads from the selected row to its entry in the source list. The entry is
    // changed in place, so the next trigger plots the same row with the new values.
    ASSERT_TRUE(entry);
    Info::SourceListEntry &e = Info::SourceList()[*entry];
    e.IsPulsar = -1;
    e.S400 = 0.0;
    e.S1400 = 0.0;
    plot->trigger();
    // The command stays available for such a pulsar; the data are checked only when it runs, so no
    // second request arrives.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(prompts.messages().last(), QStringLiteral("Not enough data to plot flux."));
}

TEST_F(InfoPagesWindowTest, DropsMoveThePopupAndInsertTheDraggedRecordInRAOrder)
{
    info().DoInfo(WindowInfoService::ListAt::WholeView);
    const Info::PopupGeometry before = info().popupGeometry();
    // The grab offset is where the caption was held, so the drop at x = 110 puts its left edge at
    // 110 - 10 = 100. The y value is taken as it is.
    info().SrcListGrabX = 10.0;
    drop(Info::kPopupCaptionSource, QPointF(110.0, 80.0));
    Info::PopupGeometry now = info().popupGeometry();
    EXPECT_EQ(now.caption.topLeft(), QPoint(100, 80));
    // The list moves with the caption and sits directly below it.
    EXPECT_EQ(now.list.topLeft(), QPoint(100, 80 + before.caption.height()));
    EXPECT_EQ(window->control(QStringLiteral("ListView1"))->geometry(), now.list);
    // Here 5 - 10 = -5 would put the caption beyond the left edge, so the whole move is refused
    // and not cut off at zero.
    drop(Info::kPopupCaptionSource, QPointF(5.0, 80.0));
    EXPECT_EQ(info().popupGeometry().caption.topLeft(), QPoint(100, 80)) << "off the map: stays";

    // The editor's record from DragSrc.dat, inserted between the sources around its RA.
    Catalog::SourceRecord fromFile = source(3.0, 20.0, 7.0, QStringLiteral("Dropped"));
    {
        // The inner block closes the file before the drop, so the reader finds the complete
        // record.
        QFile f(Info::dragSourcePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(fromFile.encode());
    }
    // The question is asked while the drop is being handled, so its answer has to be supplied
    // beforehand.
    prompts.answer(Platform::MsgResult::Yes);
    drop(Info::kEditorHandleSource, QPointF(200.0, 200.0));
    QVector<Catalog::SourceRecord> &sources = catalogs().sources.Sources;
    ASSERT_EQ(sources.size(), 4);
    // RA 3.0 belongs between 0.05 and 6.00, which is index 1.
    EXPECT_EQ(sources[1].RA, 3.0);
    EXPECT_TRUE(QFile::exists(Info::dragSourcePath())) << "the file stays";
    EXPECT_EQ(prompts.messages().last(),
              QStringLiteral("Add this source record to current loaded source file?"));

    // The drag's own record wins over the file; No changes nothing.
    const QByteArray carried = source(5.0, 1.0, 2.0, QStringLiteral("Carried")).encode();
    prompts.answer(Platform::MsgResult::No);
    drop(Info::kEditorHandleSource, QPointF(200.0, 200.0), &carried);
    EXPECT_EQ(sources.size(), 4);
    prompts.answer(Platform::MsgResult::Yes);
    // No source name is given here: a drag with only a record is accepted too.
    drop(QByteArray(), QPointF(200.0, 200.0), &carried);
    ASSERT_EQ(sources.size(), 5);
    // The order is now 0.05, 3.0, 5.0, 6.00, 23.90. RA 5.0 also shows that the carried record was
    // used, as the file still holds 3.0.
    EXPECT_EQ(sources[2].RA, 5.0);

    // A picture label goes to the labels; any other control is ignored.
    QPointF labelAt;
    info().dropPictureLabel = [&](double x, double y) { labelAt = QPointF(x, y); };
    drop(Info::kPictureLabelSource, QPointF(40.0, 50.0));
    // The label receives the drop position unchanged; the grab offset of 10 applies only to the
    // popup caption.
    EXPECT_EQ(labelAt, QPointF(40.0, 50.0));
    // The map still accepts the drag when it enters; an unknown source name is sorted out only at
    // the drop.
    drop("SomethingElse", QPointF(40.0, 60.0));
    EXPECT_EQ(sources.size(), 5);
    EXPECT_EQ(labelAt, QPointF(40.0, 50.0));
}
