#pragma once
// The display dialogs and the tool command table of one main window on its sky map: the
// beam dialog, the view limits, the go-to entries, the colour scheme editor, the pulsar
// filters, the object selection, the minimum flux and the Tools menu. Each dialog edits
// the window's own values (the settings, the current view, the map's selected point)
// and the map takes them over at its next redraw.
#include "dialogs/DisplayCommands.h"
#include "dialogs/FormColors.h"
#include "dialogs/FormManualView.h"
#include "dialogs/ToolCommands.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace Horizel {

class FormMainCore;
class SkyMapService;
class WindowTools;
class PlanningToolWindows;

class WindowDialogs : public DisplayHost,
                      public ViewLimitsHost,
                      public ColorSchemeHost,
                      public ToolCommandHost
{
public:
    WindowDialogs(FormMainCore &core, SkyMapService &map);
    ~WindowDialogs() override;

    // "&Beam Characteristics" (and the toolbar's cmdBeamChar).
    void mnuBeamCharacteristics_Click();
    // cmdManualView: the view limits dialog, modeless, one per window.
    void cmdManualView_Click();
    // "Manual AZEL Entry" and "Manual RADEC Entry" of the map's pop-up menu.
    void mnuALTAZEntry_Click();
    void mnuRADECEntry_Click();
    // "Planets - Stars - Lines", "Pulsar Display Filters", "Set Minimum Flux", "Colors".
    void mnuPlanets_Click();
    void mnuPulsarDisplayFilters_Click();
    void mnuSrcMinFlux_Click();
    void mnuRadioSources_Click();
    void mnuColors_Click();
    // The Tools menu's table.
    std::vector<MenuCommand> toolCommands();

    // DisplayHost
    PulsarFilters &pulsarFilters() override;
    ViewRecord &currentView() override;
    void RefreshView() override;
    PlanetFlags planetFlags() const override;
    void PlanetDisplay(const ShowThese &showThese) override;
    void setSrcMinFluxCaption(const QString &caption) override;
    double PointerX() const override;
    double PointerY() const override;
    void setPointer(double x, double y) override;
    double Pix2RA(double x) const override;
    double Pix2Dec(double y) const override;
    double RA2Pix(double raHours) const override;
    double Dec2Pix(double decDeg) const override;
    void SetViewtoRADEC(double raHours, double decDeg) override;
    void setPointerMarkerOn(bool on) override;
    void PointHere(double x, double y) override;
    QWidget *dialogParent() override;

    // ViewLimitsHost
    void clearCenterOnMeridian() override;
    void RefreshView(double RA1, double RA2, double Dec1, double Dec2) override;

    // ColorSchemeHost
    ColorScheme colorScheme() const override;
    void setColorScheme(const ColorScheme &scheme) override;
    bool ShowBackground() const override;
    QString BackgroundFile() const override;
    QImage backgroundPicture() const override;

    // ToolCommandHost
    bool Tracking() const override;
    double TrackingRA() const override;
    double TrackingDec() const override;
    QString TrackingName() const override;
    bool SelectedPointShown() const override;
    double SelectedRA() const override;
    double SelectedDec() const override;
    double PointerRA() const override;
    double PointerDec() const override;
    bool canFindObject() const override { return true; }
    void FindObject(const QString &upperCaseName) override;
    bool hasToolWindow(ToolWindow window) const override;
    void showToolWindow(ToolWindow window) override;
    bool &EphemerisCancelled() override { return m_ephemerisCancelled; }
    void copyEphemerisTrackToPoints() override;
    int copyEphemerisPointsToTrack() override;
    bool canChooseBackground() const override { return true; }
    void setExportCSVPending(bool pending) override;
    void mnuBackgroundFile_Click() override;
    QString FITSHeaderText() const override;
    bool &UseHorizonFile() override;
    bool &TransitsAt() override;
    void setMenuChecked(const QString &item, bool checked) override;
    void setMenuEnabled(const QString &item, bool enabled) override;
    void setTransitLabelCaption(const QString &caption) override;

private:
    FormMainCore &m_core;
    SkyMapService &m_map;
    // The pulsar filter dialog's copy of the window's filters, for the dialog's run only.
    PulsarFilters m_filters;
    bool m_ephemerisCancelled = false;
    QPointer<FormManualView> m_manualView;
    std::unique_ptr<WindowTools> m_tools;
    std::unique_ptr<PlanningToolWindows> m_planning;
};

} // namespace Horizel
