// A whole main window starting with the default settings reaches no other computer in
// the tests: its web checks (pulsar catalogue, news) are refused before they connect.
#include "WindowFakes.h"

#include "window/SkyServices.h"
#include "window/WindowObserver.h"

#include "LoopbackHttpServer.h"

#include "observer/FormObserver.h"
#include "platform/HttpFetch.h"
#include "platform/Internet.h"

#include <QNetworkProxy>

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
