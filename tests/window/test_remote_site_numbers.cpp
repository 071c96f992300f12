// The main window logged on to a remote telescope's control point (the real one, in this
// process): a site number beyond every double that the control point reports is refused
// with the reason, and the telescope's site, which every view takes, stays as it was.
#include "TelescopeWindowTest.h"

#include "ControlPointTestSupport.h"

#include "window/FormMain.h"
#include "window/WindowTelescope.h"

#include "platform/Wait.h"

#include <QAction>

using namespace Horizel;

namespace {

class RemoteSiteNumbers : public TelescopeWindowTest
{
};

} // namespace

TEST_F(RemoteSiteNumbers, ASiteBeyondEveryDoubleFromTheControlPointIsRefused)
{
    CpTest::LoadedTelescope scope({}, QStringLiteral("Fake_Axis_Driver"), false);
    // A remote telescope at the control point's port.
    DefinitionBoxes remote;
    remote.name = QStringLiteral("Dish");
    remote.port = QString::number(scope.cp.port);
    remote.password = QStringLiteral("QUORL");
    remote.remote = true;
    set("LastTelescopeLoaded", writeDefinition(remote));
    auto *w = new Horizel::FormMain(factory());
    FormMainCore &core = w->core();
    core.Form_Load();
    w->applyControls();
    auto *service = dynamic_cast<WindowTelescopeService *>(&core.telescope());
    ASSERT_NE(service, nullptr);
    service->setControlPointStarter([] { return true; }, [] { return false; });
    w->menuItem(QStringLiteral("mnuConnectToScope"))->trigger();
    ASSERT_TRUE(core.state.Connected);
    ASSERT_TRUE(core.state.telescope.TelescopeIsRemote);
    // The control point's own site arrives with the log-on.
    const auto site = [&] {
        return std::pair(core.state.telescope.TelescopeLatitude,
                         core.state.telescope.TelescopeLongitude);
    };
    ASSERT_EQ(Platform::waitUntil([&] { return site() == std::pair(52.5, 355.25); }, 5000),
              Platform::WaitResult::Done)
        << site().first << ", " << site().second;

    const struct
    {
        const char *line;
        const char *status;
    } cases[] = {
        {"LONGITUDE: 1e5000", "LONGITUDE out of range: 1e5000 (allowed "},
        {"LATITUDE: -1e4933", "LATITUDE out of range: -1e4933 (allowed "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        scope.cp.core.SendToHL(QString::fromLatin1(c.line));
        const QString said = QString::fromLatin1(c.status);
        const auto refused = [&] {
            for (const QString &line : std::as_const(core.controls.cboRotStat)) {
                if (line.contains(said))
                    return true;
            }
            return false;
        };
        EXPECT_EQ(Platform::waitUntil(refused, 5000), Platform::WaitResult::Done)
            << core.controls.cboRotStat.join(u'\n').toStdString();
        EXPECT_EQ(site(), std::pair(52.5, 355.25)) << site().first << ", " << site().second;
    }
}
