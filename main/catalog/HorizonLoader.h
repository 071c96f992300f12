#pragma once
// The main window's side of the horizon profile: loading a file into the program's one
// HorizonProfile, the window's two horizon flags, and "Load Horizon &File".
//
// A file is read and interpolated into a table of its own first. Only a complete
// profile replaces the shared one, so a missing or damaged file leaves every window's
// horizon (and this window's flags) as it was.
#include "catalog/HorizonFile.h"

#include "astro/HorizonProfile.h"

#include <QString>

#include <functional>

namespace Catalog {

class HorizonLoader
{
public:
    struct Hooks
    {
        std::function<void(const QString &)> setHorizonMenuCaption; // mnuHorizonFile
        std::function<void(bool)> setShowHorizonChecked;            // MnuShowHorizon
        std::function<void(bool)> setUseHorizonChecked;             // mnuUseHorizonFile
        std::function<void(bool)> setViewShowHorizon;               // current view's flag
        std::function<void()> refreshView;                          // RefreshView, no limits
    };

    // `profile` is the program's one table, shared by every main window.
    explicit HorizonLoader(HorizonProfile &profile) : m_profile(profile) {}

    Hooks hooks;

    bool HorizonFileLoaded = false;
    bool UseHorizonFile = false;
    QString HorizonFile;
    bool ShowHorizon = true;

    // Loads and interpolates `path` into the shared profile. False, with a message and
    // nothing changed, when the file is missing, unreadable or has too few points.
    bool LoadHorizonFile(const QString &path);

    // "Load Horizon &File": asks for a file, loads it, remembers it in the setting
    // HorizonFile and redraws.
    void mnuHorizonFileClick();

    // The choice the above-horizon and in-beam tests use.
    HorizonChoice choice() const { return {UseHorizonFile, HorizonFileLoaded, &m_profile}; }
    const HorizonProfile &profile() const { return m_profile; }

private:
    HorizonProfile &m_profile;
};

} // namespace Catalog
