#pragma once
// The telescope of one main window on the telescope library, as far as the definition
// goes: reading it at start-up and by choice, the DDE telescope it can name, and the
// definition editor. The control-point link and the task list are not here yet: their
// calls keep the pending behaviour (nothing connects, no task is kept).
#include "window/WindowServices.h"

#include "telescope/MainTelescope.h"

namespace Horizel {

class FormMainCore;

class WindowTelescopeService : public PendingTelescopeService, public TelescopeHost
{
public:
    explicit WindowTelescopeService(FormMainCore &core);

    MainTelescope &telescopeCommands() { return m_telescope; }

    // TelescopeService
    void ClearTelescope() override;
    void LoadTelescopeDefinition(const QString &path) override;
    void DisconnectFromScope() override;
    bool hasDefinitionCommands() const override { return true; }
    void mnuSelectTelescope_Click() override;
    void mnuCreateTelescope_Click() override;

    // TelescopeHost
    TelescopeSettings &telescope() override;
    bool &TelescopeConnected() override;
    double observerLatitude() const override;
    double observerLongitude() const override;
    QString &LastTelescopeLoaded() override;
    void ROT_Stat_Add(const QString &message) override;
    void showLinkState(bool up, const QString &buttonTip) override;
    void setSelectTelescopeCaption(const QString &caption) override;
    void ConnectToTelescope() override;
    void UpdateTaskMenus() override;
    QWidget *dialogParent() override;

private:
    FormMainCore &m_core;
    MainTelescope m_telescope;
};

} // namespace Horizel
