/*
 * Gives a FormMainCore services that do no real work: commands append their names to one shared
 * log, and queries answer from fields the test sets. Fakes::factory builds the set when the core
 * asks for it, hands over ownership, and keeps raw pointers so that the test can change answers or
 * inject failures while the core runs. The services hold references to the log inside Fakes, so
 * Fakes has to outlive them. WindowTest resets the process state and installs the pinned clock
 * before a case builds its core, and removes the clock afterwards.
 */
#pragma once
// Recording stand-ins for the services the main window calls, and a fixture that pins
// the clock and scripts the prompts.
#include "window/FormMainCore.h"
#include "window/ProcessState.h"

#include "skymap/MapView.h"

#include "astro/ModuleHorizel.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

#include <QApplication>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimeZone>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace Horizel {

// One log serves all the fakes of a window, so it also keeps the order of calls across different
// services.
struct Calls
{
    QStringList log;
    // Matches whole entries only. A call logged with its argument must be counted with it:
    // "CheckForNews 0" finds the entry, "CheckForNews" finds none.
    int count(const QString &name) const { return static_cast<int>(log.count(name)); }
};

class FakeMap : public PendingMapService
{
public:
    explicit FakeMap(Calls &calls) : m_calls(calls) {}
    bool BusyDrawing() const override
    {
        // The hook runs before the flag is read, so a hook that changes busy already decides the
        // answer to this same query.
        if (busyQueries)
            busyQueries();
        return busy;
    }
    void RefreshView(const std::optional<MapLimits> &) override { record("RefreshView"); }
    void ResetView(int noRedraw) override { record(QStringLiteral("ResetView %1").arg(noRedraw)); }
    void SetViewtoRADEC(double, double) override { record("SetViewtoRADEC"); }
    void SetViewtoMeridian() override { record("SetViewtoMeridian"); }
    void SetViewtoBeam() override { record("SetViewtoBeam"); }
    void RedrawAntennas() override { record("RedrawAntennas"); }
    std::optional<double> pointerRA() const override { return pointerRAValue; }
    void SkyMap_UpdateSkymap() override { record("SkyMap_UpdateSkymap"); }
    void SkyMap_PlotBeam() override { record("SkyMap_PlotBeam"); }
    void ScrollLeft() override { record("ScrollLeft"); }
    void ScrollRight() override { record("ScrollRight"); }
    void ScrollUp() override { record("ScrollUp"); }
    void ScrollDown() override { record("ScrollDown"); }
    void SizeDome() override { record("SizeDome"); }
    void PositionDomeView() override { record("PositionDomeView"); }
    void markerTick() override { record("markerTick"); }
    void CalcBeamEdge() override { record("CalcBeamEdge"); }
    void mnuBeamCharacteristics_Click() override { record("mnuBeamCharacteristics"); }
    std::optional<float> TemperatureMapValue(int column, int row) const override
    {
        // The query is const, hence the mutable fields. They start at -1 and keep the last cell
        // asked for, so a test can check how the caller worked out its column and row.
        lastColumn = column;
        lastRow = row;
        return temperature;
    }

    bool busy = false;
    std::function<void()> busyQueries;
    std::optional<double> pointerRAValue;
    std::optional<float> temperature;
    mutable int lastColumn = -1;
    mutable int lastRow = -1;
    // Throws from this call (by name) to test the clock's containment.
    QString throwIn;

private:
    void record(const QString &name)
    {
        // Logged before the throw, so a failing call is still counted. The match is by prefix,
        // which lets a name hit an entry that carries an argument: "ResetView" also stops
        // "ResetView 1". An empty throwIn needs its own test, because every string starts with the
        // empty one.
        m_calls.log.append(name);
        if (!throwIn.isEmpty() && name.startsWith(throwIn))
            throw std::runtime_error("map failure");
    }
    Calls &m_calls;
};

class FakeCatalog : public PendingCatalogService
{
public:
    explicit FakeCatalog(Calls &calls) : m_calls(calls) {}
    void LoadStars() override { m_calls.log.append("LoadStars"); }
    void LoadConstellations() override { m_calls.log.append("LoadConstellations"); }
    void GetBeamSources() override { m_calls.log.append("GetBeamSources"); }
    bool SourceFileChanged() const override { return changed; }
    // Changes the flag but leaves no log entry; a test sees its effect through changed.
    void clearSourceFileChanged() override { changed = false; }
    QString Sourcefile() const override { return QStringLiteral("/data/Catalog/srcii.dat"); }
    bool SaveSrcCatAs(const QString &path) override
    {
        m_calls.log.append(QStringLiteral("SaveSrcCatAs ") + path);
        return true;
    }
    void mnuFindObject_Click() override { m_calls.log.append("mnuFindObject"); }
    bool changed = false;

private:
    Calls &m_calls;
};

class FakeInfo : public PendingInfoService
{
public:
    explicit FakeInfo(Calls &calls) : m_calls(calls) {}
    void LoadWatches() override { m_calls.log.append("LoadWatches"); }
    void SaveObjectWatches() override { m_calls.log.append("SaveObjectWatches"); }
    void DoInfo(bool whole) override { m_calls.log.append(QStringLiteral("DoInfo %1").arg(whole)); }

private:
    Calls &m_calls;
};

class FakeTelescope : public PendingTelescopeService
{
public:
    FakeTelescope(Calls &calls, FormMainCore &core) : m_calls(calls), m_core(core) {}
    void ConnectToTelescope() override
    {
        m_calls.log.append("ConnectToTelescope");
        // The outcome is written straight into the window's state. With connectSucceeds left at
        // false the attempt is logged but the window stays unconnected.
        m_core.state.Connected = connectSucceeds;
    }
    void DisconnectFromScope() override
    {
        m_calls.log.append("DisconnectFromScope");
        m_core.state.Connected = false;
    }
    void UpdateTaskMenus() override { m_calls.log.append("UpdateTaskMenus"); }
    void resetTasks() override { m_calls.log.append("resetTasks"); }
    bool connectSucceeds = false;

private:
    Calls &m_calls;
    FormMainCore &m_core;
};

class FakeObserver : public PendingObserverService
{
public:
    FakeObserver(Calls &calls, FormMainCore &core) : m_calls(calls), m_core(core) {}
    void LoadObserver(const QString &path, bool) override
    {
        m_calls.log.append(QStringLiteral("LoadObserver ") + path);
        // No file is read: the path is only logged, and the zone already in the shared state is
        // copied to the window. A test that wants another zone sets the shared one first.
        m_core.state.TimeZone = SkyMap::sharedState().ObserverTimeZone;
    }
    void UpdateObserverLabel() override { m_calls.log.append("UpdateObserverLabel"); }
    void askFirstUseLocation() override
    {
        m_calls.log.append("askFirstUseLocation");
        // Plays a user who answered the question, by putting a fixed place into the shared state.
        SkyMap::sharedState().ObserverLongitude = 79.8;
        SkyMap::sharedState().ObserverLatitude = 38.4;
    }

private:
    Calls &m_calls;
    FormMainCore &m_core;
};

class FakeNews : public PendingNewsService
{
public:
    explicit FakeNews(Calls &calls) : m_calls(calls) {}
    void CheckForNews(int mode) override
    {
        // The entry is made before the hook runs, so the hook already finds this check in the log.
        m_calls.log.append(QStringLiteral("CheckForNews %1").arg(mode));
        if (whileChecking)
            whileChecking();
    }
    // Runs inside the check, as the user's events do while it waits for the web.
    std::function<void()> whileChecking;

private:
    Calls &m_calls;
};

// The services of one window, with handles to the fakes.
struct Fakes
{
    Calls calls;
    // These do not own anything. They are null until the factory has run, and a second window's
    // factory call points them at the newer fakes.
    FakeMap *map = nullptr;
    FakeCatalog *catalog = nullptr;
    FakeTelescope *telescope = nullptr;
    FakeNews *news = nullptr;

    WindowServicesFactory factory()
    {
        // The lambda captures this, so the Fakes object must stay at its address for as long as
        // the factory may be called.
        return [this](FormMainCore &core) {
            WindowServices s;
            auto m = std::make_unique<FakeMap>(calls);
            // The raw pointer is taken before the move, since the unique_ptr is null afterwards.
            // The same order holds for the other handles below.
            map = m.get();
            s.map = std::move(m);
            auto c = std::make_unique<FakeCatalog>(calls);
            catalog = c.get();
            s.catalog = std::move(c);
            s.info = std::make_unique<FakeInfo>(calls);
            auto t = std::make_unique<FakeTelescope>(calls, core);
            telescope = t.get();
            s.telescope = std::move(t);
            s.observer = std::make_unique<FakeObserver>(calls, core);
            auto n = std::make_unique<FakeNews>(calls);
            news = n.get();
            s.news = std::move(n);
            return s;
        };
    }
};

// Deletes every top-level window still open (main windows, tool windows, message windows).
inline void closeTopLevelWindows()
{
    // Guarded pointers, because deleting one window can delete another in the list; that entry
    // then turns null, and deleting null does nothing.
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // A top-level widget may still have a parent, as a dialog does. Its parent deletes it, so
        // only the parentless ones are collected.
        if (!w->parentWidget())
            windows.append(w);
    }
    for (const QPointer<QWidget> &w : windows)
        delete w.data();
}

// A pinned clock, scripted prompts and a fresh process state for each case.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetProcessState();
        Platform::setClock(&clock);
        // The zone is set before UpdateTZBias is called, so that the call works from zero.
        ModuleHorizel::SystemClockTZ = 0.0;
        ModuleHorizel::UpdateTZBias();
    }
    // The clock is a member of the fixture and dies with it, so the global pointer must be dropped
    // here. A derived TearDown calls this one last, while its own clean-up may still need the
    // clock.
    void TearDown() override { Platform::setClock(nullptr); }

    // 2026-12-14 20:00:00 UT.
    Platform::FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(20, 0, 0), Qt::UTC)};
    // The test framework builds a new fixture for each case, so answers left in one script do not
    // reach the next case.
    Platform::ScriptedPrompter prompts;
};

} // namespace Horizel
