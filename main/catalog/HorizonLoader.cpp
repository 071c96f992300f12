/*
 * Loads a horizon file into the shared profile and brings the window's flags and menus into line
 * with it. LoadHorizonFile does the loading and reports failures; mnuHorizonFileClick puts the
 * file dialog before it and the saved setting and redraw after it. Each hook may be empty and is
 * tested before its call.
 */
#include "catalog/HorizonLoader.h"

#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "text/FileRoutines.h"

namespace Catalog {

bool HorizonLoader::LoadHorizonFile(const QString &path)
{
    if (!FileRoutines::FileExists(path)) {
        Platform::prompter().message(QStringLiteral("Horizon File: ") + path +
                                     QStringLiteral("\r\nNot Found."));
        return false;
    }
    const HorizonParse parsed = parseHorizonFile(path);
    if (!parsed.table) {
        Platform::prompter().message(parsed.message);
        return false;
    }

    // Nothing has been changed up to this point, so the early returns above leave profile and
    // flags intact. HorizonFile and the saved setting are left to the caller.
    m_profile.altitudeDeg = *parsed.table;
    HorizonFileLoaded = true;
    if (hooks.setHorizonMenuCaption)
        hooks.setHorizonMenuCaption(QStringLiteral("Horizon File: ") +
                                    FileRoutines::FileNameOnly(path));
    if (hooks.setShowHorizonChecked)
        hooks.setShowHorizonChecked(true);
    if (hooks.setViewShowHorizon)
        hooks.setViewShowHorizon(true);
    if (hooks.setUseHorizonChecked)
        hooks.setUseHorizonChecked(true);
    UseHorizonFile = true;
    return true;
}

void HorizonLoader::mnuHorizonFileClick()
{
    const QString chosen = Platform::prompter().openFileName(
        QStringLiteral("Load Horizon File"), Platform::programPath(QStringLiteral("Horizons")),
        QStringLiteral("Horizon files (*.txt)"));
    if (chosen.isEmpty())
        return;
    // Returning here keeps a file that failed to load out of the settings.
    if (!LoadHorizonFile(chosen))
        return;
    HorizonFile = chosen;
    Platform::SaveSetting(QStringLiteral("Horizel1"), QStringLiteral("Settings"),
                          QStringLiteral("HorizonFile"), chosen);
    ShowHorizon = true;
    if (hooks.setShowHorizonChecked)
        hooks.setShowHorizonChecked(true);
    if (hooks.refreshView)
        hooks.refreshView();
}

} // namespace Catalog
