/*
 * Fills one window's telescope settings from a definition file and keeps the link state in step
 * with them. Choosing a telescope takes the old link down, clears the settings, reads the file and
 * then connects; for a DDE telescope the read itself marks the link up. Disconnecting and clearing
 * go through the host, whose default versions call back into the methods here, so a host can put
 * its own steps around them. The path and bytes of the last successful read are kept to notice a
 * later change on disk.
 */
#include "telescope/MainTelescope.h"

#include "telescope/TelescopeDefinitionReader.h"

#include "telescopeeditor/FormTelescopeCreator.h"

#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "text/FileRoutines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Horizel {

namespace {

const QString kDriverDde = QStringLiteral("DDE");

QString telescopesFolder()
{
    return Platform::programPath(QStringLiteral("Telescopes"));
}

} // namespace

void TelescopeHost::DisconnectFromScope(MainTelescope &definitions)
{
    definitions.DisconnectFromScope();
}

void TelescopeHost::ClearTelescope(MainTelescope &definitions)
{
    definitions.ClearTelescope();
}

MainTelescope::MainTelescope(TelescopeHost &host) : m_host(host)
{
    m_creator.defaultPassword = [] { return DefaultControlPassword(); };
}

QString MainTelescope::tciNotice()
{
    return QStringLiteral(
        "Horizel no longer uses TCI (telescope connection info) files.  This information is "
        "now included in the telescope definition files (*.tdf). Please edit your telescope "
        "definition files to include the connection information.");
}

QString MainTelescope::definitionPath(const QString &name)
{
    // "Dish.tdf" is looked for in the Telescopes folder, "Sub/Dish.tdf" under the program folder;
    // an empty or absolute name is returned unchanged.
    if (name.isEmpty() || QFileInfo(name).isAbsolute())
        return name;
    const bool bare = !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
    if (bare)
        return telescopesFolder() + QLatin1Char('/') + name;
    return Platform::programPath(name);
}

void MainTelescope::ClearTelescope()
{
    TelescopeSettings &t = m_host.telescope();
    // Copied first, because the next line overwrites the whole structure through the reference.
    const QString file = t.TelescopeFile;
    t = TelescopeSettings();
    t.TelescopeFile = file;
    t.TelescopeLatitude = m_host.observerLatitude();
    t.TelescopeLongitude = m_host.observerLongitude();
    m_host.TelescopeConnected() = false;
}

bool MainTelescope::LoadTelescopeDefinition(const QString &path, QString *error)
{
    TelescopeSettings &t = m_host.telescope();
    const QString file = definitionPath(path);
    QString why;
    // What the file held when it was read, to tell later whether it still says so.
    QFile read(file);
    // A file that cannot be opened gives empty bytes here; the reader below decides whether the
    // load fails.
    const QByteArray bytes = read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    if (!ReadTelescopeDefinition(file, DefaultControlPassword(), t, &why)) {
        if (error)
            *error = why;
        return false;
    }
    // Set only on success, and from the setting itself, since changedSinceRead compares against
    // that same field.
    m_readPath = t.TelescopeFile;
    m_readBytes = bytes;
    // No connection is opened for a DDE telescope: being up is just this flag and the driver
    // identity, which DisconnectFromScope tests.
    if (t.TelescopeIsDDE) {
        t.TelescopeDriverID = kDriverDde;
        m_host.TelescopeConnected() = true;
        m_host.showLinkState(true, QStringLiteral("Press to disconnect from telescope."));
        m_host.ROT_Stat_Add(QStringLiteral("Using Local DDE Telescope."));
    }
    if (t.NonPositionReporting)
        m_host.ROT_Stat_Add(QStringLiteral("Actual position being not reported."));
    m_host.LastTelescopeLoaded() = t.TelescopeFile;
    Platform::SaveSetting(QStringLiteral("Horizel1"), QStringLiteral("Settings"),
                          QStringLiteral("LastTelescopeLoaded"), t.TelescopeFile);
    return true;
}

bool MainTelescope::changedSinceRead() const
{
    const QString &file = m_host.telescope().TelescopeFile;
    // Settings that name another file than the one read say nothing about a change.
    if (m_readPath.isEmpty() || file != m_readPath)
        return false;
    QFile now(file);
    // Contents are compared, not times, so saving identical bytes is no change. A file that can no
    // longer be opened counts as changed.
    return !now.open(QIODevice::ReadOnly) || now.readAll() != m_readBytes;
}

bool MainTelescope::readAgain(QString *error)
{
    // A copy, since the host's ClearTelescope may alter the field before the path is used.
    const QString file = m_host.telescope().TelescopeFile;
    m_host.ClearTelescope(*this);
    return LoadTelescopeDefinition(file, error);
}

QString MainTelescope::loadError(const QString &path, const QString &error)
{
    return QStringLiteral("There was an error loading: ") + path + QStringLiteral("\r\n") + error +
           QStringLiteral("\r\nDriver: ");
}

void MainTelescope::DisconnectFromScope()
{
    TelescopeSettings &t = m_host.telescope();
    // Leaves a link with any other driver identity alone.
    if (!m_host.TelescopeConnected() || t.TelescopeDriverID != kDriverDde)
        return;
    m_host.TelescopeConnected() = false;
    m_host.showLinkState(false, QStringLiteral("Press to connect to telescope ") + t.TelescopeName);
    m_host.ROT_Stat_Add(QStringLiteral("Disconnected from: ") + t.TelescopeName);
}

void MainTelescope::mnuSelectTelescope_Click()
{
    const QString folder = telescopesFolder();
    QDir().mkpath(folder);
    const QString current = m_host.telescope().TelescopeFile;
    const QString start =
        !current.isEmpty() && FileRoutines::FileExists(current) ? current : folder;
    const QString chosen = Platform::prompter().openFileName(
        QStringLiteral("Select Telescope Definition File"), start,
        QStringLiteral("Telescope Definition File (*.tdf *.TDF)"));
    if (chosen.isEmpty())
        return;
    // Tested before anything is taken down, so a refused file leaves the present telescope and its
    // link as they were.
    if (FileRoutines::GetExtension(chosen).toUpper() == QLatin1String("TCI")) {
        Platform::prompter().message(tciNotice());
        return;
    }
    // Has to come before the clearing, which wipes the driver identity and the name that the
    // disconnect uses.
    m_host.DisconnectFromScope(*this);
    m_host.ClearTelescope(*this);
    QString error;
    // On failure the old link stays down and the menu caption is not updated.
    if (!LoadTelescopeDefinition(chosen, &error)) {
        Platform::prompter().message(loadError(chosen, error));
        return;
    }
    if (!m_host.telescope().TelescopeIsDDE)
        m_host.ConnectToTelescope();
    m_host.UpdateTaskMenus();
    m_host.setSelectTelescopeCaption(QStringLiteral("&Telescope: ") +
                                     m_host.telescope().TelescopeName);
}

void MainTelescope::mnuCreateTelescope_Click()
{
    // Runs for both ways of showing the editor, the replaced runner and the modal window.
    m_creator.Form_Load();
    if (m_runEditor) {
        m_runEditor(m_creator);
        return;
    }
    Telescope::FormTelescopeCreator form(m_creator, m_host.dialogParent());
    form.exec();
}

} // namespace Horizel
