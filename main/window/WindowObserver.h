#pragma once
// The observer of one main window on the observer library: the observer file, the
// caption, the first-use question and the "&Observer" command. The observer's place and
// zone are the process-wide values the map shares (SkyMap::sharedState()); the file
// name, the east/west display and the zone detection are the window's settings.
#include "window/WindowServices.h"

#include "observer/ObserverWindow.h"

namespace Horizel {

class FormMainCore;

class WindowObserverService : public ObserverService, public ObserverHost
{
public:
    explicit WindowObserverService(FormMainCore &core);
    ~WindowObserverService() override;

    ObserverWindow &window() { return m_window; }

    // ObserverService
    void LoadObserver(const QString &path, bool noRefresh) override;
    void UpdateObserverLabel() override;
    void askFirstUseLocation() override;
    int oDSTRule() const override { return m_window.oDSTRule; }
    double oElevation() const override { return m_window.oElevation; }
    void MnuObserver_Click() override;

    // ObserverHost
    double &ObserverLatitude() override;
    double &ObserverLongitude() override;
    double &ObserverTimeZone() override;
    QString &ObserverFileName() override;
    bool &DisplayWest() override;
    bool &DetectTZ() override;
    double &TimeZone() override;
    ViewRecord &currentView() override;
    const ViewRecord &workingView() const override;
    void RefreshView() override;
    void LoadHorizonFile(const QString &path) override;
    bool clockEnabled() const override;
    void setClockEnabled(bool enabled) override;
    void requestFullRedraw() override;
    void setObserverCaption(const QString &text) override;
    void setLmstCaption(const QString &text) override;
    double localClockNow() const override;
    QWidget *dialogParent() override;

private:
    // Another main window of the process that is open (not starting, not closing).
    WindowObserverService *openWindowsObserver() const;
    // The process's observer changed in this window: every other open window takes it.
    void observerChanged();
    // The date picker shows the current view's moment in the observer's zone.
    void showViewMomentInPicker();

    FormMainCore &m_core;
    ObserverWindow m_window;
};

} // namespace Horizel
