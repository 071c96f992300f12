#pragma once
// The logic of one main window without its widgets: start-up, shut-down, the one-second
// clock and the marker clock, the update-interval and real-time commands, keys, the
// toolbar buttons and the commands of the layout. FormMain shows its state
// (`controls`) and forwards the user's actions here; tests drive it directly with a
// fake clock and scripted prompts.
#include "window/FormMainControls.h"
#include "window/MainWindowState.h"
#include "window/WindowServices.h"

#include "settings/DisplayOptions.h"
#include "settings/OptionsHost.h"

#include <QObject>
#include <QPointF>
#include <QTimer>

namespace Horizel {

// What the core needs from the window that shows it. Without one (tests of the logic
// alone) the steps that only place widgets are skipped.
class FormMainUi
{
public:
    virtual ~FormMainUi() = default;
    // The window opens where it was when it last closed (section StartUpPosition).
    virtual void restoreStartUpPosition() = 0;
    // Stores the position of a closing window when it is a sensible one.
    virtual void saveStartUpPosition() = 0;
    // Pictures in pixel scale, pic2 the size of Pic1, the active-label slots created.
    virtual void preparePictures() = 0;
    // The layout pass (Form_Resize).
    virtual void layoutPass() = 0;
    // Repaints the map picture Pic1.
    virtual void repaintMap() = 0;
    // Focus to the task list LV (true) or to the map Pic1 (false).
    virtual void focusTaskListOrMap(bool taskList) = 0;
    // Focus to the dome view and the close button mirrored beside the size button.
    virtual void afterDomeResize() = 0;
    // Shows the map's pop-up menu (Screen Tools) at the pointer and returns when it
    // has closed and the command chosen from it has run.
    virtual void showScreenTools() {}
    // The same for the dome view's pop-up menu (Dome Tools).
    virtual void showDomeTools() {}
};

class FormMainCore : public QObject
{
    Q_OBJECT
public:
    // Virtual key codes of the keys the window handles.
    enum KeyCode {
        vbKeyLeft = 37,
        vbKeyUp = 38,
        vbKeyRight = 39,
        vbKeyDown = 40,
        vbKeyF2 = 113,
        vbKeyF3 = 114,
        vbKeyF4 = 115,
        vbKeyF12 = 123,
    };
    static constexpr int kTimer1IntervalMs = 1000;
    // Shut-down waits at most this long for a redraw, then for the tasks to stop.
    static constexpr int kDrawingWaitSecs = 8;
    static constexpr int kStoppingTasksWaitSecs = 20;

    explicit FormMainCore(const WindowServicesFactory &factory = {}, QObject *parent = nullptr);
    ~FormMainCore() override;

    MainWindowState state;
    FormMainControls controls;
    // The one-second clock. The selected-point marker has its own 200 ms clock in the map.
    QTimer Timer1;

    void setUi(FormMainUi *ui) { m_ui = ui; }

    MapService &map() { return *m_services.map; }
    CatalogService &catalog() { return *m_services.catalog; }
    InfoService &info() { return *m_services.info; }
    TelescopeService &telescope() { return *m_services.telescope; }
    ObserverService &observer() { return *m_services.observer; }
    SettingsService &settings() { return *m_services.settings; }
    NewsService &news() { return *m_services.news; }
    ToolsService &tools() { return *m_services.tools; }
    // The view records (the map keeps them).
    ViewSet &views() { return map().views(); }
    // The display option commands of the View and Options menus, on this window's
    // settings and views.
    DisplayOptions &options() { return *m_options; }
    // Brings the module flags of the readout texts in line with the settings.
    void syncOptionFlags();

    // Start-up (the window's load). The caller shows the window afterwards.
    void Form_Load();
    // Shut-down (the window's unload); never refused, never fails.
    void Form_Unload();

    // One tick of the one-second clock.
    void Timer1_Timer();

    void mnuUpdateInterval_Click();
    void mnuRealTime_Click();
    // Fixed-time and real-time mode (reopenInfo false: leave the information windows).
    void SetFixedTime();
    void SetRealTime(bool reopenInfo = true);
    void MnuNewWindow_Click();
    void mnuExit_Click();
    void mnuAdjustAspect_Click();
    void mnuShowTelescopePanel_Click();
    void mnuResetView_Click();

    // Keys: virtual key codes (KeyDown) and character codes (KeyPress).
    void Form_KeyDown(int keyCode);
    void Form_KeyPress(int charCode);
    void Form_MouseMove();
    void Slider1_MouseUp(int value);

    void cmdLocal_Click();
    void cmdConnectToScope_Click();
    void cmdHideTaskList_Click();
    void cmdDomeSize_Click();
    void cmdBeamChar_Click();
    void cmdBeamList_Click();
    void cmdListScreen_Click();
    // The view-time buttons: cmdTime toggles fixed and real time, cmdUpdateSkyTime
    // takes the picked time; the user changed the date picker (its value as shown).
    void cmdTime_Click();
    void cmdUpdateSkyTime_Click();
    void DTPick_Change(double shownValue);
    // A key in the date picker (a Qt key code): Enter takes the picked time.
    void DTPick_KeyDown(int qtKey);
    void cmdUndo_Click();
    // The map's pop-up menu commands at the selected point.
    void mnuZoomHere_Click();
    void MnuZoomOut_Click();
    void mnuMoveToMeridian_Click();
    void mnuCenterHere_Click();
    // The mouse on the map (x, y in its pixels; button 1 left, 2 right, 4 middle). The
    // right button's release opens the map's pop-up menu; the clock pauses meanwhile.
    void Pic1_MouseDown(double x, double y, int button);
    void Pic1_MouseMove(double x, double y, int buttons);
    void Pic1_MouseUp(double x, double y, int button);
    // The pointer moved over the dome view, at (x, y) in dome units.
    void PicSkyMap_MouseMove(double x, double y);
    // A mouse button released on the dome view at (x, y) in dome units (-1 left to +1
    // right, +1 top to -1 bottom): the right button opens the dome's pop-up menu, whose
    // "Info" is shown only inside the horizon circle.
    void PicSkyMap_MouseUp(double x, double y, int button);

    // While tracking, "Tracking Mode  RA ... DEC ..." in the status line.
    void ShowStatus();
    // Every readout of the row under the map, the sidereal time included, for the
    // current view's moment and place and for the point the row describes: the tracked
    // object, the marked point, the point last under the pointer, or the beam (the
    // clock's rule). The readouts never describe another moment than the map's.
    void showRowReadouts();
    // showRowReadouts when the view's moment or place is no longer the one the row was
    // made for (an applied or loaded time, a restored view, a new observer). The clock's
    // tick makes its own row and is left alone.
    void rowFollowsTheView();
    // Brings what the window shows in line with the process's one state (time mode,
    // UT/Local display, observer's zone): run on every change of it, in every window.
    void followSharedState();
    // The beam's centre on the sky (x: RA hours, y: Dec degrees) at `view`'s moment and
    // place, from its elevation and azimuth: what every readout and page names as the
    // beam, never a centre kept from another moment or site.
    QPointF beamCentre(const ViewRecord &view) const;
    // The empty procedure the telescope task list calls when it has no rows to edit.
    void NoTasksToEdit() {}

    // The redraw of the current view with its limits, and the date picker's enabled state.
    void refreshView();
    // UT of the computer's clock: its local time plus TZBias (a date-time value).
    static double clockUT();
    // The computer's local clock as a date-time value (local time, not UT).
    static double clockLocal();
    // Announces a change of `controls` to the window.
    void touch() { emit controlsChanged(); }
    // The window's layout pass (Form_Resize); nothing without a window.
    void relayout()
    {
        if (m_ui)
            m_ui->layoutPass();
    }
    // A tick or shut-down is running on this object's stack.
    bool busy() const { return m_busyDepth > 0; }

signals:
    void controlsChanged();
    void newWindowRequested();
    void closeRequested();
    // The object is no longer on any stack of a tick or shut-down.
    void idle();

private:
    void tickBody(const char *&step);
    void readoutsForBeam(const ViewRecord &view);
    void readoutsForTrackedObject(const ViewRecord &view);
    // What the row's readouts depend on: which record, its date, sidereal time and
    // place, and the beam.
    struct RowMoment
    {
        qint64 view = 0;
        double date = 0.0;
        double lmst = 0.0;
        double latitude = 0.0;
        double longitude = 0.0;
        // The beam the row names when it shows the beam.
        double beamAlt = 0.0;
        double beamAz = 0.0;
        bool showBeam = false;
        bool operator==(const RowMoment &) const = default;
    };
    RowMoment rowMomentNow();
    void updateObjectWatches();
    void periodicRefresh();
    void showAspectSlider(const QString &message);
    void waitWhile(const std::function<bool()> &condition, int seconds, const QString &text);
    void leaveBusy();

    WindowServices m_services;
    std::unique_ptr<OptionsHost> m_host;
    std::unique_ptr<DisplayOptions> m_options;
    FormMainUi *m_ui = nullptr;
    int m_busyDepth = 0;
    std::optional<RowMoment> m_rowMoment;
};

// The settings library's reader and writer on this window's options.
class StoreSettingsService : public SettingsService
{
public:
    explicit StoreSettingsService(FormMainCore &core) : m_core(core) {}
    void GetDefaults() override;
    void SaveDefaults() override;

private:
    FormMainCore &m_core;
};

// What the settings and display option commands reach of one main window.
class WindowOptionsHost : public OptionsHost
{
public:
    explicit WindowOptionsHost(FormMainCore &core) : m_core(core) {}
    void ClearTelescope() override;
    void LoadTelescopeDefinition(const QString &path) override;
    void setConnectPending(bool pending) override;
    void setAspectSlider(qint32 value) override;
    void LoadObserver(const QString &path) override;
    double ObserverLongitude() const override;
    double ObserverLatitude() const override;
    double TimeZone() const override;
    void LoadHorizonFile(const QString &path) override;
    bool LoadBackground(const QString &path) override;
    void LoadBackgroundColors() override;
    void setMapBackColor(qint32 color) override;
    void LoadSources(const QString &path) override;
    void setSourceFileCaption(const QString &caption) override;
    void LoadPulsars(const QString &path) override;
    void UpdateTZBias() override;
    void UpdateObserverLabel() override;
    void RefreshView() override;
    void ZoomTo(double ra1, double ra2, double dec1, double dec2) override;
    void SetViewtoMeridian() override;
    void SetViewtoBeam() override;
    void PositionDomeView() override;
    void SetFixedTime() override;
    void setPickerDate(double dateTime) override;
    bool ShowLocalTime() const override;
    double ObserverTimeZone() const override;
    void optionChecksChanged() override;
    QImage mapPicture(bool withBeam, double lmstHours) override;
    QImage domePicture() override;

private:
    FormMainCore &m_core;
};

} // namespace Horizel
