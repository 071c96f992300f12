#pragma once
// The fixture of the tests that open the real main window with its telescope: a clean
// telescope folder and no remembered definition before and after each case, no first-use
// or news windows, every window closed at the end, and definitions written with the real
// telescope editor, as the user would.
#include "WindowFakes.h"

#include "window/StartUp.h"
#include "window/WindowTelescope.h"

#include "telescopeeditor/TelescopeCreator.h"

#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace Horizel {

// The real mouse on a widget of a shown window: each event goes to the window as the
// window system delivers it, so that a right press also brings its context-menu request
// and a double-click follows its press, as they do for a user.
namespace RealMouse {

inline QPoint inWindow(QWidget *target, QPoint pos)
{
    return target->window()->windowHandle()->mapFromGlobal(target->mapToGlobal(pos));
}
inline void press(QWidget *target, Qt::MouseButton button, QPoint pos)
{
    QTest::mousePress(target->window()->windowHandle(), button, {}, inWindow(target, pos));
}
inline void release(QWidget *target, Qt::MouseButton button, QPoint pos)
{
    QTest::mouseRelease(target->window()->windowHandle(), button, {}, inWindow(target, pos));
}
inline void click(QWidget *target, QPoint pos)
{
    QTest::mouseClick(target->window()->windowHandle(), Qt::LeftButton, {}, inWindow(target, pos));
}
inline void doubleClick(QWidget *target, QPoint pos)
{
    QTest::mouseDClick(target->window()->windowHandle(), Qt::LeftButton, {}, inWindow(target, pos));
    release(target, Qt::LeftButton, pos);
}

} // namespace RealMouse

// The telescope editor's boxes a test fills; empty texts keep the editor's defaults.
struct DefinitionBoxes
{
    QString name;
    bool dde = false;
    QString port;
    QString password;
    QString ewbw;
    QString lat;
    bool remote = false; // "Telescope is remote."
};

class TelescopeWindowTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        QDir(folder()).removeRecursively();
        set("FirstUse", QStringLiteral("False"));
        set("AutoNews", QStringLiteral("False"));
        forgetTelescope();
    }
    void TearDown() override
    {
        closeTopLevelWindows();
        // Later windows of this process start without a telescope.
        forgetTelescope();
        QDir(folder()).removeRecursively();
        WindowTest::TearDown();
    }
    static void set(const char *key, const QString &value)
    {
        Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QString::fromLatin1(key), value);
    }
    static void forgetTelescope()
    {
        Platform::DeleteSetting(StartUp::kApp, StartUp::kSettings,
                                QStringLiteral("LastTelescopeLoaded"));
    }
    static QString folder() { return Platform::programPath(QStringLiteral("Telescopes")); }

    // Writes a definition with the real editor; its "Saved:" box is answered OK.
    QString writeDefinition(const DefinitionBoxes &boxes)
    {
        Telescope::TelescopeCreator creator;
        creator.Form_Load();
        creator.controls.txtTelescopeName = boxes.name;
        creator.controls.chkDDE = boxes.dde ? 1 : 0;
        creator.controls.txtPort = boxes.port;
        if (!boxes.ewbw.isEmpty())
            creator.controls.txtEWBW = boxes.ewbw;
        if (!boxes.lat.isEmpty())
            creator.controls.txtLat = boxes.lat;
        creator.controls.txtPW = boxes.password;
        if (boxes.remote)
            creator.controls.chkRemote = 1;
        QDir().mkpath(folder());
        const QString path = folder() + QLatin1Char('/') + boxes.name + QStringLiteral(".TDF");
        // Queued in place: copying the answer trips a false uninitialised-use warning of g++.
        prompts.script.emplace_back(std::in_place_index<0>, Platform::MsgResult::Ok);
        creator.SaveTelescope(path);
        return path;
    }

    // The window's services: fakes for the others, the real telescope.
    WindowServicesFactory factory()
    {
        return [this](FormMainCore &core) {
            WindowServices s = fakes.factory()(core);
            s.telescope = std::make_unique<WindowTelescopeService>(core);
            return s;
        };
    }

    Fakes fakes;
};

} // namespace Horizel
