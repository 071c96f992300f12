#pragma once
// A started main window on the real map, offline and past its first-use questions, for
// the tests that list, find and show objects of fixture catalogues.
#include "WindowFakes.h"

#include "window/FormMain.h"
#include "window/SkyServices.h"
#include "window/StartUp.h"
#include "window/WindowInfo.h"

#include "info/SourceList.h"
#include "platform/Internet.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QPointer>

namespace InfoTest {

class SkyWindowTest : public Horizel::WindowTest
{
protected:
    static void setSetting(const char *key, const char *value)
    {
        Platform::SaveSetting(StartUp::kApp, StartUp::kSettings,
                              QString::fromLatin1(key), QString::fromLatin1(value));
    }

    void openWindow()
    {
        Platform::setOnlineOverride(false);
        setSetting("FirstUse", "False");
        setSetting("AutoNews", "False");
        window = Horizel::FormMain::open(&Horizel::skyWindowServices);
        guard = window;
    }

    void closeWindow()
    {
        if (guard)
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Info::SourceList() = QVector<Info::SourceListEntry>(1);
        Platform::setOnlineOverride(std::nullopt);
    }

    // Only the catalogue objects are drawn and listed: no Sun, Moon or planets.
    void hideSunMoonAndPlanets()
    {
        Horizel::FormMainCore &c = core();
        ViewRecord &view = c.views().current();
        view.ShowSource = -1;
        view.MinFlux = 0.0;
        view.ShowMoon = 0;
        view.ShowSun = 0;
        for (bool *planet : {&c.state.settings.ShowMercury, &c.state.settings.ShowVenus,
                             &c.state.settings.ShowMars, &c.state.settings.ShowJupiter,
                             &c.state.settings.ShowSaturn, &c.state.settings.ShowUranus,
                             &c.state.settings.ShowNeptune, &c.state.settings.ShowPluto})
            *planet = false;
    }

    // Pulsar filters that pass every fixture pulsar of 10 mJy or more.
    void openPulsarFilters()
    {
        ViewRecord &view = core().views().current();
        view.PulsarMinFlux = 10.0;
        view.PulsarMaxFlux = 999999.0;
        view.PulsarMinDispersion = 0.0;
        view.PulsarMaxDispersion = 99999.0;
        view.PulsarMinPeriod = 0.0;
        view.PulsarMaxPeriod = 999999.0;
    }

    Horizel::FormMainCore &core() { return window->core(); }
    Horizel::SkyMapService &sky() { return dynamic_cast<Horizel::SkyMapService &>(core().map()); }
    Horizel::WindowInfoService &info()
    {
        return dynamic_cast<Horizel::WindowInfoService &>(core().info());
    }
    Horizel::WindowCatalogs &catalogs()
    {
        return dynamic_cast<Horizel::SkyCatalogService &>(core().catalog()).catalogs();
    }

    Horizel::FormMain *window = nullptr;
    QPointer<Horizel::FormMain> guard;
};

} // namespace InfoTest
