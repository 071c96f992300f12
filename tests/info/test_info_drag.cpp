// A real drag of the source-list pop-up by its caption box onto the map: the pointer is
// pressed on the caption, moved and released over the map through the window system, so
// the drag runs the platform's own drag loop and the drop travels through the X drag
// protocol. CTest runs it on an X server (Xvfb); on the offscreen platform it is skipped.
#include "WindowFakes.h"

#include "window/FormMain.h"
#include "window/SkyServices.h"
#include "window/StartUp.h"
#include "window/WindowInfo.h"

#include "info/SourceList.h"
#include "platform/Internet.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

using namespace Horizel;

namespace {

void setSetting(const char *key, const char *value)
{
    Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QString::fromLatin1(key),
                          QString::fromLatin1(value));
}

} // namespace

TEST_F(WindowTest, DraggingTheCaptionBoxMovesThePopup)
{
    // The offscreen platform's drag finds no window under the pointer: the drag needs a
    // window system (CTest runs this case on Xvfb as test_info_drag_xvfb).
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "a real drag needs a window system";
    Platform::setOnlineOverride(false);
    setSetting("FirstUse", "False");
    setSetting("AutoNews", "False");
    QPointer<Horizel::FormMain> window = Horizel::FormMain::open(&skyWindowServices);
    window->resize(1000, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    FormMainCore &core = window->core();
    auto &info = dynamic_cast<WindowInfoService &>(core.info());
    core.SetFixedTime();
    core.map().RefreshView(MapLimits{2.0, 22.0, 40.0, -40.0});
    core.views().current().ShowSource = -1;
    core.views().current().MinFlux = 0.0;
    info.DoInfo(WindowInfoService::ListAt::WholeView);
    window->applyControls();
    QCoreApplication::processEvents();

    auto *caption = qobject_cast<QLineEdit *>(window->control(QStringLiteral("txtLBLSrcList")));
    QWidget *pic1 = window->control(QStringLiteral("Pic1"));
    ASSERT_NE(caption, nullptr);
    // A pop-up where the test can see it: near the top left of the map.
    Info::PopupGeometry start = info.popupGeometry();
    const int dx = 40 - start.caption.left();
    const int dy = 40 - start.caption.top();
    start.caption.translate(dx, dy);
    start.close.translate(dx, dy);
    start.list.translate(dx, dy);
    info.writePopup(start);
    caption->show();
    QCoreApplication::processEvents();

    QWindow *handle = window->windowHandle();
    ASSERT_NE(handle, nullptr);
    const QPoint grab(20, caption->height() / 2);
    const QPoint from = caption->mapTo(window, grab);
    const QPoint target = pic1->mapTo(window, QPoint(200, 150));

    // The drag loop runs inside the press-and-move; the release comes from a timer.
    bool released = false;
    QTimer::singleShot(300, [&] {
        for (int i = 1; i <= 10; ++i) {
            QTest::mouseMove(handle, from + (target - from) * i / 10);
            QTest::qWait(20);
        }
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, target);
        released = true;
    });
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(handle, from + QPoint(QApplication::startDragDistance() + 5, 0));
    QElapsedTimer wait;
    wait.start();
    while (!released && wait.elapsed() < 30000)
        QTest::qWait(20);
    ASSERT_TRUE(released);
    QTest::qWait(100);

    const Info::PopupGeometry moved = info.popupGeometry();
    EXPECT_EQ(moved.caption.left(), 200 - grab.x());
    EXPECT_EQ(moved.caption.top(), 150);
    EXPECT_EQ(moved.list.top(), 150 + start.caption.height());
    EXPECT_EQ(moved.close.right(), moved.caption.right() - 5);

    if (window)
        window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Info::SourceList() = QVector<Info::SourceListEntry>(1);
    Platform::setOnlineOverride(std::nullopt);
}
