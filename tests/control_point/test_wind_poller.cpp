// The wind-speed poller: switched on and off from the wind box of the window; without the
// outside component a clear message and nothing else, with one its text reaches the
// status line.
#include "ControlPointTestSupport.h"

#include "control_point/Form1.h"
#include "platform/LateBound.h"
#include "platform/ObjectFactory.h"
#include "platform/Prompter.h"

#include <QLineEdit>
#include <QTest>

using namespace CpTest;

namespace {

// A stand-in for the outside poller: it records what it is given and writes its box
// through the handle when a test tells it to.
class FakePoller : public QObject, public Platform::LateBound
{
    Q_OBJECT
public:
    FakePoller()
    {
        ++alive;
        ++created;
    }
    ~FakePoller() override { --alive; }

    QVariant get(const QString &) override
    {
        throw Platform::LateBoundError::standard(Platform::kErrNoSuchMember);
    }
    void let(const QString &member, const QVariant &value) override
    {
        lets << member + QLatin1Char('=') + value.toString();
        if (member == QLatin1String("AlarmHandle"))
            handle = value.toInt();
    }
    QVariant call(const QString &, const QVariantList &) override
    {
        throw Platform::LateBoundError::standard(Platform::kErrNoSuchMember);
    }
    void write(const QString &text) { emit SetText(handle, text); }

    static inline int alive = 0;
    static inline int created = 0;
    static inline FakePoller *last = nullptr;
    QStringList lets;
    int handle = 0;

signals:
    void SetText(int handle, const QString &text);
};

class InstalledPoller
{
public:
    InstalledPoller()
    {
        Platform::registerObjectCreator(ControlPoint::Core::kWindPollerName, [] {
            auto poller = std::make_unique<FakePoller>();
            FakePoller::last = poller.get();
            return std::unique_ptr<QObject>(std::move(poller));
        });
    }
    ~InstalledPoller()
    {
        Platform::unregisterObjectCreator(ControlPoint::Core::kWindPollerName);
        FakePoller::last = nullptr;
        FakePoller::created = 0;
    }
};

} // namespace

TEST(WindPoller, WithoutTheComponentADoubleClickExplainsAndChangesNothing)
{
    Platform::ScriptedPrompter prompts;
    ControlPointUnderTest cp;
    ASSERT_TRUE(cp.started);
    // Something in the status line that must stay.
    cp.core.Trendmill_Connect(QStringLiteral("127.0.0.1"), 0, QString());
    ASSERT_FALSE(cp.core.panel().LBLS.isEmpty());
    const ControlPoint::Panel before = cp.core.panel();

    // Through the window, as the operator does it.
    ControlPoint::Form1 window(cp.core);
    window.show();
    auto *txtWind = window.findChild<QLineEdit *>(QStringLiteral("txtWind"));
    ASSERT_NE(txtWind, nullptr);
    QTest::mouseDClick(txtWind, Qt::LeftButton);

    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages().at(0).contains(QStringLiteral("GustProbe.clsGustProbe")));
    EXPECT_TRUE(prompts.messages().at(0).contains(QStringLiteral("not installed")));
    EXPECT_FALSE(cp.core.windPollerOn());
    const ControlPoint::Panel &after = cp.core.panel();
    EXPECT_EQ(after.LBLS, before.LBLS);
    EXPECT_EQ(after.txtWind, before.txtWind);
    EXPECT_EQ(after.txtTM, before.txtTM);
    EXPECT_EQ(after.LBLLR, before.LBLLR);

    // Still off: the next double-click tries again and says so again.
    cp.core.txtWind_DblClick();
    EXPECT_EQ(prompts.messages().size(), 2);
    EXPECT_FALSE(cp.core.windPollerOn());
}

TEST(WindPoller, ToggledOnAndOffItsTextBecomesTheStatusLine)
{
    Platform::ScriptedPrompter prompts;
    InstalledPoller installed;
    ControlPointUnderTest cp;
    ASSERT_TRUE(cp.started);
    setting(ControlPoint::Core::kWindUrlKey, QStringLiteral("http://127.0.0.1:9/obs.xml"));

    cp.core.txtWind_DblClick();
    ASSERT_TRUE(cp.core.windPollerOn());
    ASSERT_NE(FakePoller::last, nullptr);
    EXPECT_EQ(FakePoller::alive, 1);
    EXPECT_EQ(FakePoller::created, 1);
    const QStringList expected{QStringLiteral("AlarmHandle=") +
                                   QString::number(ControlPoint::Core::kWindBoxHandle),
                               QStringLiteral("prestr=<wind_mph>"),
                               QStringLiteral("poststr=</wind_mph>"),
                               QStringLiteral("updateperiod=60"),
                               QStringLiteral("URL=http://127.0.0.1:9/obs.xml"),
                               QStringLiteral("Timeout=30")};
    EXPECT_EQ(FakePoller::last->lets, expected);

    // A wind text replaces whatever the status line held, an empty one too.
    cp.core.Trendmill_Connect(QStringLiteral("127.0.0.1"), 0, QString());
    ASSERT_EQ(cp.core.panel().LBLS, QStringLiteral("Could not run Trendmill data collection."));
    FakePoller::last->write(QStringLiteral("12.5 mph"));
    EXPECT_EQ(cp.core.panel().LBLS, QStringLiteral("12.5 mph"));
    EXPECT_EQ(cp.core.panel().txtWind, QStringLiteral("12.5 mph"));
    FakePoller::last->write(QString());
    EXPECT_EQ(cp.core.panel().LBLS, QString());

    // Off: the poller is released. On again: a fresh one with the same settings.
    cp.core.txtWind_DblClick();
    EXPECT_FALSE(cp.core.windPollerOn());
    EXPECT_EQ(FakePoller::alive, 0);
    cp.core.txtWind_DblClick();
    ASSERT_TRUE(cp.core.windPollerOn());
    EXPECT_EQ(FakePoller::alive, 1);
    EXPECT_EQ(FakePoller::created, 2);
    EXPECT_EQ(FakePoller::last->lets, expected);
    EXPECT_TRUE(prompts.messages().isEmpty());
}

#include "test_wind_poller.moc"
