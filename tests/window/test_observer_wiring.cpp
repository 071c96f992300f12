// The observer window as the main window wires it: the real dialog, scripted, with the
// real settings reader and writer and the real start-up, across restarts.
#include "WindowFakes.h"

#include "window/FormMain.h"
#include "window/OpenWindows.h"
#include "window/SkyServices.h"
#include "window/StartUp.h"
#include "window/WindowObserver.h"

#include "astro/DateTimeValue.h"
#include "astro/ModuleHorizel.h"
#include "astrotext/AngleText.h"
#include "observer/FormObserver.h"
#include "observer/ObserverFile.h"
#include "platform/Internet.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"
#include "text/NumberText.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <functional>
#include <ostream>

using namespace Horizel;

namespace {

QString stored(const char *key)
{
    return Platform::GetSetting(StartUp::kApp, StartUp::kSettings, QString::fromLatin1(key),
                                QStringLiteral("<none>"));
}

void store(const char *key, const char *value)
{
    Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QString::fromLatin1(key),
                          QString::fromLatin1(value));
}

// What the user does in the observer dialog once it is open.
using DialogScript = std::function<void(FormObserver &)>;

class ObserverWiringTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Platform::setOnlineOverride(false);
        store("AutoNews", "False");
    }
    void TearDown() override
    {
        Platform::setOnlineOverride(std::nullopt);
        WindowTest::TearDown();
    }

    // A main window on the real services; `script` plays the observer dialog.
    std::unique_ptr<FormMainCore> start(const DialogScript &script = {})
    {
        auto core = std::make_unique<FormMainCore>(&skyWindowServices);
        observerWindow(*core).setDialogRunner(
            [script](ObserverWindow &w, const std::function<void(FormObserver &)> &prepare) {
                FormObserver dialog(w);
                dialog.setSystemTimeZone([] { return 0.0; });
                if (prepare)
                    prepare(dialog);
                if (script)
                    script(dialog);
            });
        core->Form_Load();
        return core;
    }
    // The program ends and starts again: process values as a new process has them.
    std::unique_ptr<FormMainCore> restart(std::unique_ptr<FormMainCore> &core)
    {
        core.reset();
        resetProcessState();
        SkyMap::sharedState().reset();
        ModuleHorizel::SystemClockTZ = 0.0;
        ModuleHorizel::UpdateTZBias();
        return start();
    }
    static ObserverWindow &observerWindow(FormMainCore &core)
    {
        return dynamic_cast<WindowObserverService &>(core.observer()).window();
    }
    // From now on the observer dialog of `core` is played by `script`.
    static void scriptDialog(FormMainCore &core, const DialogScript &script)
    {
        observerWindow(core).setDialogRunner(
            [script](ObserverWindow &w, const std::function<void(FormObserver &)> &prepare) {
                FormObserver dialog(w);
                dialog.setSystemTimeZone([] { return 0.0; });
                if (prepare)
                    prepare(dialog);
                script(dialog);
            });
    }
    // The daylight-saving rule line of an observer file.
    static QString ruleLine(const QString &path)
    {
        QStringList values;
        QString error;
        if (!ObserverFile::readValues(path, &values, &error) || values.size() < 5)
            return QStringLiteral("<unreadable>");
        return values.at(4);
    }
    static void typePlace(FormObserver &d)
    {
        d.Txtlat->setText(QStringLiteral("52.1652"));
        d.TxtLng->setText(QStringLiteral("357.6885"));
        d.TxtTZ->setText(QStringLiteral("0"));
        d.txtLocation->setText(QStringLiteral("Jodrell Bank"));
        d.txtElevation->setText(QStringLiteral("77"));
    }
    static void expectPlace(FormMainCore &core)
    {
        const SkyMap::SharedState &shared = SkyMap::sharedState();
        // Within the tenth of an arc second the dialog shows a loaded place with.
        EXPECT_NEAR(shared.ObserverLatitude, 52.1652, 1e-4);
        EXPECT_NEAR(shared.ObserverLongitude, 357.6885, 1e-4);
        EXPECT_DOUBLE_EQ(shared.ObserverTimeZone, 0.0);
        EXPECT_TRUE(core.controls.LBLObserver.startsWith(QStringLiteral("Jodrell Bank")))
            << core.controls.LBLObserver.toStdString();
        EXPECT_DOUBLE_EQ(core.observer().oElevation(), 77.0);
    }
    QString defaultObserverFile() const
    {
        return Platform::programFolder() + QStringLiteral("/Observer/default.obs");
    }
};

TEST_F(ObserverWiringTest, SaveSettingsStoresTheClockZoneTheObserverWindowSet)
{
    store("FirstUse", "False");
    auto core = start([](FormObserver &d) {
        d.chkDetectTZ->setChecked(false);
        d.txtSCTZ->setText(QStringLiteral("3"));
        d.CmdOK_Click();
    });
    core->observer().MnuObserver_Click();
    EXPECT_DOUBLE_EQ(ModuleHorizel::SystemClockTZ, 3.0);
    // "&Save Settings".
    core->settings().SaveDefaults();
    EXPECT_EQ(stored("SystemClockTZ"), QStringLiteral(" 3"));
    EXPECT_EQ(stored("DetectTZ"), QStringLiteral("False"));

    auto again = restart(core);
    EXPECT_DOUBLE_EQ(ModuleHorizel::SystemClockTZ, 3.0);
    // UT is the computer's local clock through that zone, the same as before the restart.
    EXPECT_NEAR(FormMainCore::clockUT(), FormMainCore::clockLocal() - 3.0 / 24.0, 1e-9);
    // A later "&Save Settings" keeps it, and so does "&Load Settings".
    again->settings().SaveDefaults();
    again->settings().GetDefaults();
    EXPECT_DOUBLE_EQ(ModuleHorizel::SystemClockTZ, 3.0);
    EXPECT_EQ(stored("SystemClockTZ"), QStringLiteral(" 3"));
}

TEST_F(ObserverWiringTest, TheDetectedZoneIsTheOneSaved)
{
    store("FirstUse", "False");
    store("SystemClockTZ", "7");
    auto core = start();
    EXPECT_DOUBLE_EQ(ModuleHorizel::SystemClockTZ, 7.0);
    // Zone detection is on by default: the clock takes the system's zone.
    core->Timer1_Timer();
    const double detected = ModuleHorizel::GetTimeZone();
    core->settings().SaveDefaults();
    EXPECT_DOUBLE_EQ(stored("SystemClockTZ").toDouble(), detected);
}

// The first start: what the user confirms in the observer dialog is there at the next.
struct FirstUseCase
{
    const char *name;
    std::function<void(FormObserver &, const QString &folder)> act;
};

void PrintTo(const FirstUseCase &c, std::ostream *os)
{
    *os << c.name;
}

class FirstUseWiring : public ObserverWiringTest, public testing::WithParamInterface<FirstUseCase>
{
};

TEST_P(FirstUseWiring, TheConfirmedLocationIsKept)
{
    const FirstUseCase &c = GetParam();
    const QString folder = Platform::programFolder() + QStringLiteral("/Observer");
    prompts.answer(Platform::MsgResult::Ok);
    auto core = start([&](FormObserver &d) {
        typePlace(d);
        c.act(d, folder);
        d.CmdOK_Click();
    });
    ASSERT_EQ(stored("FirstUse"), QStringLiteral("False"));
    expectPlace(*core);

    auto again = restart(core);
    expectPlace(*again);
    EXPECT_TRUE(prompts.messages().filter(QStringLiteral("error")).isEmpty())
        << prompts.messages().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, FirstUseWiring,
    testing::Values(FirstUseCase{"OkAlone", [](FormObserver &, const QString &) {}},
                    FirstUseCase{"WithoutKeepAsDefault",
                                 [](FormObserver &d, const QString &) {
                                     d.ChkMakeDefault->setChecked(false);
                                 }},
                    FirstUseCase{"SavedUnderAnotherName",
                                 [](FormObserver &d, const QString &folder) {
                                     auto &prompts = dynamic_cast<Platform::ScriptedPrompter &>(
                                         Platform::prompter());
                                     prompts.answer(folder + QStringLiteral("/mine.obs"))
                                         .answer(Platform::MsgResult::No);
                                     d.CmdSave_Click();
                                 }}),
    [](const testing::TestParamInfo<FirstUseCase> &p) { return std::string(p.param.name); });

TEST_F(ObserverWiringTest, FirstUseKeepsAnotherFileTheUserChoseAsDefault)
{
    const QString folder = Platform::programFolder() + QStringLiteral("/Observer");
    const QString mine = folder + QStringLiteral("/mine.obs");
    const QByteArray before = [&] {
        QFile f(defaultObserverFile());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    prompts.answer(Platform::MsgResult::Ok);
    auto core = start([&](FormObserver &d) {
        typePlace(d);
        prompts.answer(mine).answer(Platform::MsgResult::No);
        d.CmdSave_Click();
        // Loaded back, the saved file becomes the one the dialog keeps as default.
        prompts.answer(mine);
        d.CmdLoad_Click();
        d.CmdOK_Click();
    });
    EXPECT_EQ(stored("ObserverFileName"), mine);
    QFile f(defaultObserverFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before) << "the shipped default observer stays as it was";

    auto again = restart(core);
    expectPlace(*again);
}

// The observer file's daylight-saving rule is the one the dialog shows and keeps: OK at
// the first start (Keep As Default ticked) and OK or Cancel later change nothing of it.
TEST_F(ObserverWiringTest, TheObserversDaylightSavingRuleIsShownAndKept)
{
    // The shipped default observer, Green Bank, keeps rule 1.
    ASSERT_EQ(ruleLine(defaultObserverFile()), QStringLiteral(" 1"));
    prompts.answer(Platform::MsgResult::Ok);
    int shown = -1;
    auto core = start([&](FormObserver &d) {
        shown = d.ListDST->currentRow();
        d.CmdOK->click();
    });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(ruleLine(defaultObserverFile()), QStringLiteral(" 1"));
    EXPECT_EQ(core->views().current().DSTRule, 1);

    auto again = restart(core);
    EXPECT_EQ(again->views().current().DSTRule, 1);
    for (const bool ok : {false, true}) {
        shown = -1;
        scriptDialog(*again, [&](FormObserver &d) {
            shown = d.ListDST->currentRow();
            (ok ? d.CmdOK : d.CmdCancel)->click();
        });
        again->observer().MnuObserver_Click();
        EXPECT_EQ(shown, 1) << (ok ? "OK" : "Cancel");
        EXPECT_EQ(again->views().current().DSTRule, 1) << (ok ? "OK" : "Cancel");
    }
    EXPECT_EQ(ruleLine(defaultObserverFile()), QStringLiteral(" 1"));
}

TEST_F(ObserverWiringTest, KeepAsDefaultFromTheMenuSurvivesARestart)
{
    store("FirstUse", "False");
    auto core = start([](FormObserver &d) {
        typePlace(d);
        d.ChkMakeDefault->setChecked(true);
        d.CmdOK_Click();
    });
    core->observer().MnuObserver_Click();
    expectPlace(*core);

    auto again = restart(core);
    expectPlace(*again);
    EXPECT_EQ(stored("ObserverFileName"), defaultObserverFile());
}

// Start-up reads an observer file with one damaged line: the good lines make the observer,
// the damaged one keeps the value in use and the user is told which line was left out.
TEST_F(ObserverWiringTest, AnObserverFileWithOneBadLineLoadsItsGoodLinesAtStartUp)
{
    store("FirstUse", "False");
    const struct
    {
        const char *lat, *lng, *rule;
        int badLine;
    } files[] = {{"95:00", "79.8397", " 1", 1},
                 {"38.4331", "west", " 1", 2},
                 {"38.4331", "79.8397", " 13", 5}};
    for (const auto &f : files) {
        QFile file(defaultObserverFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("\"%1\"\r\n\"%2\"\r\n\"-5\"\r\n\"Green Bank\"\r\n\"%3\"\r\n"
                                  "\"\"\r\n\"807\"\r\n")
                       .arg(QLatin1String(f.lat), QLatin1String(f.lng), QLatin1String(f.rule))
                       .toLatin1());
        file.close();
        prompts.asked.clear();
        resetProcessState();
        auto core = start();

        ASSERT_EQ(prompts.messages().size(), 1) << f.badLine;
        EXPECT_TRUE(prompts.messages().at(0).contains(QStringLiteral("Line %1: ").arg(f.badLine)))
            << prompts.messages().at(0).toStdString();
        const SkyMap::SharedState &shared = SkyMap::sharedState();
        EXPECT_DOUBLE_EQ(shared.ObserverTimeZone, -5.0) << f.badLine;
        if (f.badLine != 1) {
            EXPECT_NEAR(shared.ObserverLatitude, 38.4331, 1e-9);
        }
        if (f.badLine != 2) {
            EXPECT_NEAR(shared.ObserverLongitude, 79.8397, 1e-9);
        }
        EXPECT_EQ(core->views().current().TimeZone, -5.0);
        EXPECT_EQ(core->views().current().DSTRule, f.badLine == 5 ? 0 : 1);
        EXPECT_DOUBLE_EQ(core->observer().oElevation(), 807.0);
        EXPECT_TRUE(core->controls.LBLObserver.startsWith(QStringLiteral("Green Bank")))
            << core->controls.LBLObserver.toStdString();
        EXPECT_TRUE(core->controls.LBLObserver.endsWith(QStringLiteral("TZ: -5")))
            << core->controls.LBLObserver.toStdString();
    }
}

// Start-up on an observer file whose place or zone is damaged: nothing was in use to keep,
// so the one message names, for the line left out, the value the window now computes
// with, and never says a value was kept. Later, with an observer in use, a load keeps it
// and says so.
TEST_F(ObserverWiringTest, AtStartUpABadLineNamesTheValueTakenInsteadOfOneKept)
{
    store("FirstUse", "False");
    const struct
    {
        const char *lat, *lng, *zone;
        int badLine;
    } files[] = {{"95:00", "79.8397", "-5", 1},
                 {"1e5000", "79.8397", "-5", 1},
                 {"38.4331", "west", "-5", 2},
                 {"38.4331", "79.8397", "-30", 3},
                 {"38.4331", "79.8397", "EST", 3}};
    for (const auto &f : files) {
        QFile file(defaultObserverFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("\"%1\"\r\n\"%2\"\r\n\"%3\"\r\n\"Green Bank\"\r\n\" 0\"\r\n"
                                  "\"\"\r\n\"807\"\r\n")
                       .arg(QLatin1String(f.lat), QLatin1String(f.lng), QLatin1String(f.zone))
                       .toLatin1());
        file.close();
        prompts.asked.clear();
        // A new process: nothing of an earlier start is in use.
        resetProcessState();
        SkyMap::sharedState().reset();
        auto core = start();

        ASSERT_EQ(prompts.messages().size(), 1) << f.lat << f.lng << f.zone;
        const QString message = prompts.messages().at(0);
        EXPECT_FALSE(message.contains(QStringLiteral("kept"))) << message.toStdString();
        const SkyMap::SharedState &shared = SkyMap::sharedState();
        const double values[] = {shared.ObserverLatitude, shared.ObserverLongitude,
                                 shared.ObserverTimeZone};
        const double taken = values[f.badLine - 1];
        EXPECT_TRUE(message.contains(QStringLiteral("Line %1: ").arg(f.badLine)))
            << message.toStdString();
        EXPECT_TRUE(message.contains(
            QStringLiteral(". Taken instead: %1\r\n").arg(GeneralNumberText(taken))))
            << message.toStdString();
        // The window computes with what the message named, and with the good lines.
        const ViewRecord &view = core->views().current();
        EXPECT_EQ(view.Latitude, shared.ObserverLatitude);
        EXPECT_EQ(view.Longitude, shared.ObserverLongitude);
        EXPECT_EQ(view.TimeZone, shared.ObserverTimeZone);
        EXPECT_NEAR(shared.ObserverLatitude, f.badLine == 1 ? taken : 38.4331, 1e-9);
        EXPECT_NEAR(shared.ObserverLongitude, f.badLine == 2 ? taken : 79.8397, 1e-9);
        EXPECT_EQ(shared.ObserverTimeZone, f.badLine == 3 ? taken : -5.0);

        // The same file once an observer is in use: the value in use is kept, and said so.
        SkyMap::sharedState().ObserverLatitude = 52.5;
        SkyMap::sharedState().ObserverLongitude = 2.25;
        SkyMap::sharedState().ObserverTimeZone = 1.0;
        core->observer().LoadObserver(defaultObserverFile(), true);
        ASSERT_EQ(prompts.messages().size(), 2);
        EXPECT_TRUE(prompts.messages().at(1).endsWith(
            QStringLiteral("The value in use was kept for each line left out.")));
        const double kept[] = {52.5, 2.25, 1.0};
        const double now[] = {shared.ObserverLatitude, shared.ObserverLongitude,
                              shared.ObserverTimeZone};
        EXPECT_EQ(now[f.badLine - 1], kept[f.badLine - 1]);
    }
}

// File > New Window opens a second main window of the same program: each window goes on
// computing with the observer its own caption shows, whichever window set it.
TEST_F(ObserverWiringTest, EveryWindowComputesWithTheObserverItsCaptionShows)
{
    store("FirstUse", "False");
    Horizel::FormMain::setServicesFactory(&skyWindowServices);
    struct FactoryReset
    {
        ~FactoryReset()
        {
            for (QWidget *w : OpenWindows::loaded())
                delete w;
            Horizel::FormMain::setServicesFactory({});
        }
    } reset;
    auto zoneInDialog = [](Horizel::FormMain *w, const char *zone) {
        scriptDialog(w->core(), [zone](FormObserver &d) {
            d.TxtTZ->setText(QString::fromLatin1(zone));
            d.CmdOK_Click();
        });
        w->menuItem(QStringLiteral("MnuObserver"))->trigger();
    };
    auto pickerHour = [](Horizel::FormMain *w) {
        return qobject_cast<QDateTimeEdit *>(w->control(QStringLiteral("DTPick")))
            ->dateTime()
            .time()
            .hour();
    };

    Horizel::FormMain *first = Horizel::FormMain::open();
    // Local time in the picker: 20:00 UT is 06:00 the next day at zone 10.
    first->core().cmdLocal_Click();
    zoneInDialog(first, "10");
    ASSERT_TRUE(first->core().controls.LBLObserver.endsWith(QStringLiteral("TZ:  10")))
        << first->core().controls.LBLObserver.toStdString() << " / "
        << prompts.messages().join(QStringLiteral(" / ")).toStdString();

    prompts.answer(Platform::MsgResult::Ok);
    first->menuItem(QStringLiteral("MnuNewWindow"))->trigger();
    QList<Horizel::FormMain *> windows;
    for (QWidget *w : OpenWindows::loaded()) {
        if (auto *m = qobject_cast<Horizel::FormMain *>(w))
            windows.append(m);
    }
    ASSERT_EQ(windows.size(), 2);
    Horizel::FormMain *second = windows.last();
    EXPECT_TRUE(second->core().controls.LBLObserver.endsWith(QStringLiteral("TZ:  10")))
        << second->core().controls.LBLObserver.toStdString();
    clock.advanceSecs(1);
    first->core().Timer1_Timer();
    first->applyControls();
    EXPECT_TRUE(first->core().controls.LBLObserver.endsWith(QStringLiteral("TZ:  10")));
    EXPECT_EQ(pickerHour(first), 6) << "20:00 UT at zone 10";

    // A zone set in the second window is the first's too.
    zoneInDialog(second, "3");
    second->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();

    clock.advanceSecs(1);
    first->core().Timer1_Timer();
    first->applyControls();
    EXPECT_TRUE(first->core().controls.LBLObserver.endsWith(QStringLiteral("TZ:  3")))
        << first->core().controls.LBLObserver.toStdString();
    EXPECT_DOUBLE_EQ(SkyMap::sharedState().ObserverTimeZone, 3.0);
    EXPECT_DOUBLE_EQ(first->core().views().current().TimeZone, 3.0);
    EXPECT_EQ(pickerHour(first), 23) << "20:00 UT at zone 3";
}

} // namespace

// Fixed time, local display: a new observer time zone keeps the view at its moment. The
// picker shows that moment in the new zone, so the update button applies the same moment
// and the map does not jump by the change of zone.
TEST_F(ObserverWiringTest, ANewTimeZoneInFixedTimeKeepsTheViewsMoment)
{
    store("FirstUse", "False");
    auto core = start();
    const SkyMap::SharedState &shared = SkyMap::sharedState();
    ASSERT_DOUBLE_EQ(shared.ObserverTimeZone, -5.0);
    core->cmdLocal_Click();
    ASSERT_TRUE(shared.ShowLocalTime);
    core->Timer1_Timer();
    core->cmdTime_Click();
    ASSERT_EQ(core->controls.cmdTime, QStringLiteral("Fixed Time"));
    const double moment = core->views().current().ViewDate;
    ASSERT_EQ(core->controls.DTPick, DateTimeValue::toQDateTime(moment - 5.0 / 24.0));

    scriptDialog(*core, [](FormObserver &d) {
        d.TxtTZ->setText(QStringLiteral("10"));
        d.CmdOK_Click();
    });
    core->observer().MnuObserver_Click();
    ASSERT_DOUBLE_EQ(shared.ObserverTimeZone, 10.0);
    EXPECT_EQ(core->controls.DTPick, DateTimeValue::toQDateTime(moment + 10.0 / 24.0));

    core->cmdUpdateSkyTime_Click();
    EXPECT_NEAR(core->views().current().ViewDate, moment, 1.0 / 86400.0)
        << "the map moved by " << (core->views().current().ViewDate - moment) * 24.0 << " h";
    EXPECT_EQ(core->controls.LBLlmst, ModuleHorizel::Hours2HMS(core->views().current().LMST));
}
