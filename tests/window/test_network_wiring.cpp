// A whole main window starting with the default settings reaches no other computer in
// the tests: its web checks (pulsar catalogue, news) are refused before they connect.
#include "WindowFakes.h"

#include "window/FormMain.h"
#include "window/SkyServices.h"
#include "window/StartUp.h"
#include "window/WindowObserver.h"

#include "EndlessHttpServer.h"
#include "LoopbackHttpServer.h"

#include "observer/FormObserver.h"
#include "platform/HttpFetch.h"
#include "platform/Internet.h"
#include "platform/SettingsStore.h"
#include "web/FormHorizelNews.h"
#include "web/WebRequest.h"

#include <QAction>
#include <QNetworkProxy>
#include <QTest>

using namespace Horizel;

namespace {

class NetworkWiringTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // As on a computer with a network: the checks are tried.
        Platform::setOnlineOverride(true);
        m_savedProxy = QNetworkProxy::applicationProxy();
        // Whatever got past the guard would reach this proxy first, whatever its host.
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));
        Platform::HttpFetch::clearRefusedHosts();
    }
    void TearDown() override
    {
        QNetworkProxy::setApplicationProxy(m_savedProxy);
        Platform::setOnlineOverride(std::nullopt);
        WindowTest::TearDown();
    }

    LoopbackHttpServer proxy;

private:
    QNetworkProxy m_savedProxy;
};

} // namespace

TEST_F(NetworkWiringTest, StartUpWithDefaultSettingsConnectsToNoOtherComputer)
{
    ASSERT_TRUE(proxy.listening());
    ASSERT_TRUE(Platform::HttpFetch::loopbackOnly()) << "the test programs run loopback only";

    // An empty settings store: the first start, its location question answered with OK.
    auto core = std::make_unique<FormMainCore>(&skyWindowServices);
    dynamic_cast<WindowObserverService &>(core->observer())
        .window()
        .setDialogRunner([](ObserverWindow &w, const std::function<void(FormObserver &)> &prepare) {
            FormObserver dialog(w);
            if (prepare)
                prepare(dialog);
            dialog.CmdOK_Click();
        });
    core->Form_Load();
    // The clock up to its first full redraw, which checks the news.
    core->state.UpdateCounter = core->state.settings.UpdateInterval;
    clock.advanceSecs(1);
    core->Timer1_Timer();

    EXPECT_TRUE(proxy.requests.isEmpty()) << proxy.requests.join(u'|').toStdString();
    const QStringList refused = Platform::HttpFetch::refusedHosts();
    EXPECT_GE(refused.size(), 2) << "the pulsar catalogue and the news were tried";
    for (const QString &host : refused)
        EXPECT_FALSE(Platform::HttpFetch::isLoopbackHost(host)) << host.toStdString();
}

// "Check for Updates" against a news server that streams an answer with no length and no
// end: the check stops reading at its cap and lets the connection go, so the program's
// memory stays near the cap, and the user gets the window back.
TEST_F(WindowTest, TheNewsCheckStopsReadingAnAnswerWithoutALengthAtItsCap)
{
    constexpr qint64 kMiB = 1024 * 1024;
    EndlessHttpServer server(1024 * kMiB);
    ASSERT_TRUE(server.listening());
    auto set = [](const QString &key, const QString &value) {
        Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, key, value);
    };
    set(QStringLiteral("FirstUse"), QStringLiteral("False"));
    set(QStringLiteral("AutoNews"), QStringLiteral("False"));
    set(QStringLiteral("NewsServer"), server.base());
    // Online for the news; the pulsar catalogue's version check finds no network.
    Platform::setOnlineOverride(false);
    Horizel::FormMain *w = Horizel::FormMain::open(&skyWindowServices);
    Platform::setOnlineOverride(true);

    w->menuItem(QStringLiteral("mnuCheckForUpdates"))->trigger();
    Platform::setOnlineOverride(std::nullopt);

    EXPECT_EQ(server.requests(), 1);
    EXPECT_LT(server.sent(), Web::kPageMaxBytes + 32 * kMiB) << "taken in past the cap";
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.finished() == 1; }, 5000))
        << "the connection was let go";
    EXPECT_FALSE(w->core().state.ClockBusy);
    if (FormHorizelNews *news = FormHorizelNews::existing())
        news->close();
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
