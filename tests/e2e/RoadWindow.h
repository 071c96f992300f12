#pragma once
// The main window's side of the road tests: a process state and a program folder as a
// fresh start leaves them, with the settings that keep the window from asking, fetching
// or connecting by itself while a test drives it.
#include "window/ProcessState.h"
#include "window/StartUp.h"

#include "platform/Internet.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"

namespace Road {

inline void prepareQuietWindowStart()
{
    resetProcessState();
    Platform::setOnlineOverride(false);
    QString error;
    Platform::seedProgramFolder(&error);
    auto set = [](const char *key, const QString &value) {
        Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QString::fromLatin1(key), value);
    };
    set("FirstUse", QStringLiteral("False"));
    set("AutoNews", QStringLiteral("False"));
    set("ConnectToScopeOnStartUp", QStringLiteral("False"));
    Platform::SyncSettings(StartUp::kApp);
}

} // namespace Road
