// The screen picture widget shows what the map's Pic1 holds and tells the map its size.
#include "SkymapTestSupport.h"

#include "skymap/Pic1Widget.h"

#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A pixel comparison of two blank pictures would pass too, so the test also needs the marker pixel
// to differ from the background near the corner.
TEST(Pic1Widget, ResizingSetsThePictureSizeAndPaintingShowsTheScreen)
{
    SkyMap::SharedState shared;
    SkyMap::MapView map;
    map.shared = &shared;
    map.blankScreenColor = QColor(20, 40, 60);
    SkyMap::Pic1Widget widget(map);
    widget.resize(160, 90);
    widget.show();
    EXPECT_EQ(map.pictureWidth(), 160);
    EXPECT_EQ(map.pictureHeight(), 90);

    // The widget is given its size first, because that is how the map learns the 160 by 90 area it
    // zooms and marks in.
    map.ZoomTo(14, 10, 20, -20);
    map.markPoint(80, 45);
    const QImage shown = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage want = map.screenImage();
    ASSERT_EQ(shown.size(), want.size());
    EXPECT_EQ(shown.pixel(5, 5), want.pixel(5, 5));
    EXPECT_EQ(shown.pixel(30, 45), want.pixel(30, 45)); // a marker dot
    // The marked point is (80, 45), the middle of the widget; this pixel lies 50 to its left and
    // belongs to the marker.
    EXPECT_NE(shown.pixel(30, 45), shown.pixel(5, 5));
}

TEST(Pic1Widget, MouseEventsAreHandedOnInMapPixels)
{
    SkyMap::MapView map;
    SkyMap::Pic1Widget widget(map);
    widget.resize(100, 50);
    QSignalSpy released(&widget, &SkyMap::Pic1Widget::mouseReleased);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(12.5, 7), QPointF(12.5, 7), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &up);
    ASSERT_EQ(released.count(), 1);
    // The half pixel in 12.5 shows that the position travels as a floating-point point and isn't
    // rounded.
    EXPECT_EQ(released.at(0).at(0).toPointF(), QPointF(12.5, 7));
    EXPECT_EQ(released.at(0).at(1).value<Qt::MouseButton>(), Qt::LeftButton);
}

} // namespace
