/*
 * Carries out the tool menu commands through the ToolCommandHost interface, so their logic needs
 * no concrete main window. menuCommands hands out the table whose handlers call the functions
 * above it or simply show a window. What must last between calls lives in the host, in the values
 * shared through goToState() and in the saved settings. Where a command passes data to a window or
 * to another command, it stores that data first and opens or calls second.
 */
#include "dialogs/ToolCommands.h"

#include "dialogs/FormFITSHeader.h"
#include "dialogs/GoToState.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "text/FileRoutines.h"

#include <QPlainTextEdit>

namespace ToolCommands {

namespace {

// Each step of the ephemeris exchange goes on after a failure of its own.
template <class F> void ignoringErrors(F &&step)
{
    // The catch-all ends only the current step: statements after the throw in the same lambda are
    // skipped, and the caller goes on with whatever its variables held by then.
    try {
        step();
    } catch (...) {
    }
}

} // namespace

void mnuFindObject_Click(ToolCommandHost &host)
{
    const QString answer = Platform::prompter().input(
        QStringLiteral("Enter the source object's name"), QStringLiteral("Find Source"), QString());
    const QString name = answer.trimmed().toUpper();
    // An answer made only of blanks trims to empty and starts no search.
    if (name.isEmpty())
        return;
    host.FindObject(name);
}

void mnuTrackingTable_Click(ToolCommandHost &host)
{
    // The three sources are tried in a fixed order and exactly one is copied. The values have to
    // be in place before the tracking window is shown.
    GoToValues &g = goToState();
    if (host.Tracking()) {
        // The casts narrow to single precision, about seven significant digits, so 12.3456789
        // hours is kept as roughly 12.345679.
        g.GoToRA = static_cast<float>(host.TrackingRA());
        g.GoToDec = static_cast<float>(host.TrackingDec());
        g.GoToName = host.TrackingName();
    } else if (host.SelectedPointShown()) {
        g.GoToRA = static_cast<float>(host.SelectedRA());
        g.GoToDec = static_cast<float>(host.SelectedDec());
        // Clearing the name keeps that of an object tracked earlier from standing beside
        // coordinates that are not its own. The pointer case does the same.
        g.GoToName.clear();
    } else {
        g.GoToRA = static_cast<float>(host.PointerRA());
        g.GoToDec = static_cast<float>(host.PointerDec());
        g.GoToName.clear();
    }
    host.showToolWindow(ToolWindow::Tracking);
}

void mnuImportEphemeris_Click(ToolCommandHost &host)
{
    ignoringErrors([&] { host.copyEphemerisTrackToPoints(); });
    // Set before the window opens, so that closing it without OK counts as cancelled. If showing
    // the window throws or does nothing, the flag is still true and the command stops at the test
    // below.
    ignoringErrors([&] { host.EphemerisCancelled() = true; });
    ignoringErrors([&] { host.showToolWindow(ToolWindow::Ephemeris); });
    if (host.EphemerisCancelled())
        return;
    // Stays 0 when the copy throws, which the test below treats like a copy that brought no track.
    int upperBound = 0;
    ignoringErrors([&] { upperBound = host.copyEphemerisPointsToTrack(); });
    if (upperBound <= 0)
        return;
    // Enabling and checking share one step, so a throw from the first call also skips the second;
    // the refresh still runs.
    ignoringErrors([&] {
        host.setMenuEnabled(QStringLiteral("mnuShowEphem"), true);
        host.setMenuChecked(QStringLiteral("mnuShowEphem"), true);
    });
    ignoringErrors([&] { host.RefreshView(); });
}

void mnuConvertHLTtoCSV_Click(ToolCommandHost &host)
{
    // The flag must be set before the background command is called, because it is the next load
    // that reads it.
    host.setExportCSVPending(true);
    host.mnuBackgroundFile_Click();
}

FormFITSHeader *mnuFITSHeader_Click(ToolCommandHost &host)
{
    // The parent may be null, which makes this a top-level window. It gets the header text as it
    // is now, so a background loaded later does not change it. A caller must not use the returned
    // pointer after the window has been closed.
    auto *window = new FormFITSHeader(host.dialogParent());
    window->Text1->setPlainText(host.FITSHeaderText());
    window->setWindowTitle(QStringLiteral("FITS Header for Background File: ") +
                           FileRoutines::FileNameOnly(host.BackgroundFile()));
    window->show();
    return window;
}

void mnuUseHorizonFile_Click(ToolCommandHost &host)
{
    // A reference into the host: flipping it changes the host's own state, and the check mark, the
    // saved setting and the refresh that follow depend on the new value.
    bool &use = host.UseHorizonFile();
    use = !use;
    host.setMenuChecked(QStringLiteral("mnuUseHorizonFile"), use);
    Platform::SaveSetting(QStringLiteral("Horizel1"), QStringLiteral("Settings"),
                          QStringLiteral("UseHorizonFile"),
                          use ? QStringLiteral("True") : QStringLiteral("False"));
    host.RefreshView();
}

void mnuTransitsAt_Click(ToolCommandHost &host)
{
    // This command and mnuTransitsIn_Click act as a pair of radio items. Each sets the flag, both
    // check marks and the label caption, so a change to one needs its counterpart in the other.
    host.TransitsAt() = true;
    host.setMenuChecked(QStringLiteral("mnuTransitsAt"), true);
    host.setMenuChecked(QStringLiteral("mnuTransitsIn"), false);
    host.setTransitLabelCaption(QStringLiteral("Transits At"));
}

void mnuTransitsIn_Click(ToolCommandHost &host)
{
    host.TransitsAt() = false;
    host.setMenuChecked(QStringLiteral("mnuTransitsAt"), false);
    host.setMenuChecked(QStringLiteral("mnuTransitsIn"), true);
    host.setMenuEnabled(QStringLiteral("mnuTransitsIn"), true);
    host.setTransitLabelCaption(QStringLiteral("Transits In"));
}

std::vector<MenuCommand> menuCommands(ToolCommandHost &host)
{
    // The handlers outlive this call, so they capture this pointer by value; capturing the local
    // variable by reference would leave them dangling.
    ToolCommandHost *h = &host;
    const auto window = [h](ToolWindow w) { return [h, w] { h->showToolWindow(w); }; };
    const auto has = [h](ToolWindow w) { return h->hasToolWindow(w); };
    // The enabled values are read once, while the table is built; a host whose windows change
    // later needs a new table. The two horizon file items differ only in name and open the same
    // window. The names also serve as keys for setMenuChecked and setMenuEnabled, so they must
    // match the strings used in the handlers.
    return {
        {QStringLiteral("mnuFindObject"), QStringLiteral("&Find Object"), h->canFindObject(),
         [h] { mnuFindObject_Click(*h); }},
        {QStringLiteral("mnuTrackingTable"), QStringLiteral("&Tracking Table"),
         has(ToolWindow::Tracking), [h] { mnuTrackingTable_Click(*h); }},
        {QStringLiteral("mnuDriftScanTable"), QStringLiteral("Drift &Scan Table"),
         has(ToolWindow::Drift), window(ToolWindow::Drift)},
        {QStringLiteral("mnuImportEphemeris"), QStringLiteral("&JPL Ephemeris"),
         has(ToolWindow::Ephemeris), [h] { mnuImportEphemeris_Click(*h); }},
        {QStringLiteral("MnuFringeCalculations"), QStringLiteral("Frin&ge Calculations"),
         has(ToolWindow::Fringe), window(ToolWindow::Fringe)},
        {QStringLiteral("mnuEditHorizonFile2"), QStringLiteral("&Edit Horizon File"),
         has(ToolWindow::HorizonFile), window(ToolWindow::HorizonFile)},
        {QStringLiteral("mnuEditHorizonFile"), QStringLiteral("&Edit Horizon File"),
         has(ToolWindow::HorizonFile), window(ToolWindow::HorizonFile)},
        {QStringLiteral("mnuDMcalc"), QStringLiteral("Dispersion &Measure Calculator"),
         has(ToolWindow::Dispersion), window(ToolWindow::Dispersion)},
        {QStringLiteral("mnuEditSrcFile"), QStringLiteral("&Source File Editor"),
         has(ToolWindow::EditSRC), window(ToolWindow::EditSRC)},
        {QStringLiteral("mnuConvertSourceFile"), QStringLiteral("Convert Radio Source File"),
         has(ToolWindow::Import), window(ToolWindow::Import)},
        {QStringLiteral("mnuConvertFITS"), QStringLiteral("Convert SkyView FITS to HLT File"),
         has(ToolWindow::FITS), window(ToolWindow::FITS)},
        {QStringLiteral("mnuConvertHLTtoCSV"), QStringLiteral("Convert HLT to CSV"),
         h->canChooseBackground(), [h] { mnuConvertHLTtoCSV_Click(*h); }},
        {QStringLiteral("mnuFITSHeader"), QStringLiteral("Show Background FITS Header"), true,
         [h] { mnuFITSHeader_Click(*h); }},
        {QStringLiteral("mnuUseHorizonFile"), QStringLiteral("&Use Horizon File"), true,
         [h] { mnuUseHorizonFile_Click(*h); }},
        {QStringLiteral("mnuTransitsAt"), QStringLiteral("Show Time of Next Transit"), true,
         [h] { mnuTransitsAt_Click(*h); }},
        {QStringLiteral("mnuTransitsIn"), QStringLiteral("Show HHMMSS Until Next Transit"), true,
         [h] { mnuTransitsIn_Click(*h); }},
    };
}

} // namespace ToolCommands
