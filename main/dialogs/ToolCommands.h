#pragma once
// The Tools menu, its Data File Tools submenu and the tool items of the View and Options
// menus: what each command prepares, which window it opens, and what it does after.
// The main window gets them as a table of (item name, caption, enabled, handler); an
// item whose window the program does not have yet is listed disabled.
#include <QString>

#include <functional>
#include <vector>

class QWidget;
class FormFITSHeader;

// Windows of the planning tools and the catalogue subsystem these commands open.
enum class ToolWindow {
    Tracking,    // FormTracking: one window, shown without blocking
    Drift,       // FormDrift: one window, shown without blocking
    Ephemeris,   // FormEphemeris: a new one, modal
    Fringe,      // FormFringe: one window, shown without blocking
    HorizonFile, // FormHorizonFile: one window, shown without blocking
    Dispersion,  // FormDispersion: a new one at each use, shown without blocking
    EditSRC,     // FormEditSRC: one window, shown without blocking
    Import,      // FormImport: modal
    FITS,        // FormFITS: one window, shown without blocking
};

// What the commands need from the main window.
class ToolCommandHost
{
public:
    virtual ~ToolCommandHost() = default;

    // The tracked object (RA hours, Dec degrees), the selected point and the position
    // last under the pointer.
    virtual bool Tracking() const = 0;
    virtual double TrackingRA() const = 0;
    virtual double TrackingDec() const = 0;
    virtual QString TrackingName() const = 0;
    virtual bool SelectedPointShown() const = 0;
    virtual double SelectedRA() const = 0;
    virtual double SelectedDec() const = 0;
    virtual double PointerRA() const = 0;
    virtual double PointerDec() const = 0;

    // FormMain.FindObject (the source search); canFindObject false while there is none.
    virtual bool canFindObject() const { return false; }
    virtual void FindObject(const QString & /*upperCaseName*/) {}

    // Whether the program has the window yet, and showing it the way ToolWindow says.
    virtual bool hasToolWindow(ToolWindow /*window*/) const { return false; }
    virtual void showToolWindow(ToolWindow /*window*/) {}

    // The ephemeris exchange: EphemerisTrack copied into EphemerisPoints; the flag
    // EphemerisCancelled (cleared by the ephemeris window's OK); EphemerisPoints copied
    // into a re-created EphemerisTrack, returning its upper bound.
    virtual void copyEphemerisTrackToPoints() {}
    virtual bool &EphemerisCancelled() = 0;
    virtual int copyEphemerisPointsToTrack() { return 0; }

    // The background file command (FormMain.mnuBackgroundFile.Click) and the flag that
    // makes its next load also write the temperature map as CSV.
    virtual bool canChooseBackground() const { return false; }
    virtual void setExportCSVPending(bool /*pending*/) {}
    virtual void mnuBackgroundFile_Click() {}
    virtual QString FITSHeaderText() const = 0;
    virtual QString BackgroundFile() const = 0;

    virtual bool &UseHorizonFile() = 0;
    virtual bool &TransitsAt() = 0;
    // Menu item state by item name ("mnuUseHorizonFile", "mnuShowEphem", ...).
    virtual void setMenuChecked(const QString &item, bool checked) = 0;
    virtual void setMenuEnabled(const QString &item, bool enabled) = 0;
    // The caption of the meridian transit readout's label (label1 element 5).
    virtual void setTransitLabelCaption(const QString &caption) = 0;
    // FormMain.RefreshView without limits.
    virtual void RefreshView() = 0;
    virtual QWidget *dialogParent() { return nullptr; }
};

struct MenuCommand
{
    QString name;    // the menu item's name ("mnuTrackingTable")
    QString caption; // its caption ("&Tracking Table")
    bool enabled = false;
    std::function<void()> handler;
};

namespace ToolCommands {

// Every command of the table, in menu order. The host must outlive the handlers.
std::vector<MenuCommand> menuCommands(ToolCommandHost &host);

void mnuFindObject_Click(ToolCommandHost &host);
// Sets GoToRA, GoToDec and GoToName (tracked object, else selected point, else the
// pointer's last position), then shows the tracking table.
void mnuTrackingTable_Click(ToolCommandHost &host);
void mnuImportEphemeris_Click(ToolCommandHost &host);
void mnuConvertHLTtoCSV_Click(ToolCommandHost &host);
// Opens a new FITS header window and returns it (it deletes itself when closed).
FormFITSHeader *mnuFITSHeader_Click(ToolCommandHost &host);
void mnuUseHorizonFile_Click(ToolCommandHost &host);
void mnuTransitsAt_Click(ToolCommandHost &host);
void mnuTransitsIn_Click(ToolCommandHost &host);

} // namespace ToolCommands
