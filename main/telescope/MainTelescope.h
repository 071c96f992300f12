#pragma once
// The telescope of one main window as far as its definition goes: reading the
// definition into the window's telescope settings (at start-up and by choice), the DDE
// telescope that a definition can name, the "&Telescope" command that chooses a
// definition and the "Create/Edit  Telescope Definition" command that opens the editor.
//
// The window's fields, its status list, menus and the control-point link are reached
// through TelescopeHost.
#include "telescope/TelescopeSettings.h"

#include "telescopeeditor/TelescopeCreator.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QWidget;

namespace Horizel {

class MainTelescope;

class TelescopeHost
{
public:
    virtual ~TelescopeHost() = default;

    // The window's telescope settings.
    virtual TelescopeSettings &telescope() = 0;
    // The telescope link is up (a logged-on control point, or a DDE telescope).
    virtual bool &TelescopeConnected() = 0;
    // The observer's latitude (degrees) and west-positive longitude, which the telescope
    // takes until a definition or the control point gives its own.
    virtual double observerLatitude() const = 0;
    virtual double observerLongitude() const = 0;
    // The settings value "LastTelescopeLoaded" as the window keeps it.
    virtual QString &LastTelescopeLoaded() = 0;

    // A line of the telescope status list.
    virtual void ROT_Stat_Add(const QString &message) = 0;
    // Shows the link up or down: the connect button's picture and tip, and which of
    // "&Connect to Scope" and "&Disconnect from Scope" is shown.
    virtual void showLinkState(bool up, const QString &buttonTip) = 0;
    // The caption of the menu item "&Telescope".
    virtual void setSelectTelescopeCaption(const QString &caption) = 0;

    // The control-point link and the task menus.
    virtual void ConnectToTelescope() = 0;
    virtual void UpdateTaskMenus() = 0;

    // Before another definition is read: close the link and reset the telescope
    // settings. By default the definition's own share (a DDE telescope's link).
    virtual void DisconnectFromScope(MainTelescope &definitions);
    virtual void ClearTelescope(MainTelescope &definitions);

    // Owner of the editor window; nullptr for none.
    virtual QWidget *dialogParent() { return nullptr; }
};

class MainTelescope
{
public:
    explicit MainTelescope(TelescopeHost &host);

    // The editor this window keeps for its whole run.
    Telescope::TelescopeCreator &creator() { return m_creator; }

    // Resets the telescope settings (all but TelescopeFile) and the link state: no name,
    // address "127.0.0.1", the default port, no password, every flag clear, beam widths
    // 10 degrees, the observer's site, no driver identity, link down.
    void ClearTelescope();

    // Reads a telescope definition into the telescope settings. A bare file name is
    // looked for in the program folder's "Telescopes"; a relative path (with "/" or "\")
    // lies under the program folder. On success the path is remembered as
    // "LastTelescopeLoaded", a DDE telescope is taken into use at once (link up, "Using
    // Local DDE Telescope."), and a telescope without position reports says so in the
    // status list. On failure the settings hold the presets alone and `error` says why.
    bool LoadTelescopeDefinition(const QString &path, QString *error = nullptr);

    // The definition read last has changed on disk since (edited, replaced, removed), so
    // that the settings no longer say what it says. False before any read.
    bool changedSinceRead() const;
    // Reads the definition read last again, as it stands now, after clearing the telescope
    // settings; as LoadTelescopeDefinition.
    bool readAgain(QString *error = nullptr);
    // The message for a definition that could not be read.
    static QString loadError(const QString &path, const QString &error);

    // Ends the DDE telescope's link, when one is up (the control-point link is the
    // client's own).
    void DisconnectFromScope();

    // "&Telescope": choose a definition, read it, and connect unless it names a DDE
    // telescope. A ".tci" file is refused with the notice; a cancelled dialog changes
    // nothing; a definition that cannot be read is reported and nothing connects.
    void mnuSelectTelescope_Click();

    // "Create/Edit  Telescope Definition": the editor, modal. Nothing is read again when
    // it closes: a changed definition counts from its next selection or the next start.
    void mnuCreateTelescope_Click();

    // How the editor window is shown; tests replace it. The default opens a
    // FormTelescopeCreator on creator() and runs it modal.
    using EditorRunner = std::function<void(Telescope::TelescopeCreator &)>;
    void setEditorRunner(EditorRunner runner) { m_runEditor = std::move(runner); }

    // The notice shown for a legacy ".tci" file.
    static QString tciNotice();
    // Where a stored definition name lies (see LoadTelescopeDefinition).
    static QString definitionPath(const QString &name);

private:
    TelescopeHost &m_host;
    Telescope::TelescopeCreator m_creator;
    EditorRunner m_runEditor;
    // The definition file read last, and its bytes as they were read.
    QString m_readPath;
    QByteArray m_readBytes;
};

} // namespace Horizel
