// The tool windows' picture box: user scale both ways, drawing that stays, text lines
// and the pointer's position in user units; colours in their stored form.
#include "toolwindow/PictureBox.h"
#include "toolwindow/ToolColor.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(ToolColor, StoredNumbersHoldBlueInTheHighByte)
{
    EXPECT_EQ(ToolColor::RGB(0, 0, 64), 0x400000);
    EXPECT_EQ(ToolColor::RGB(255, 255, 0), 0x00FFFF);
    // Components outside 0 to 255 are clamped, not wrapped: 300 becomes 0xFF in the low byte and
    // -4 becomes 0.
    EXPECT_EQ(ToolColor::RGB(300, -4, 1), 0x0100FF);
    EXPECT_EQ(ToolColor::fromBGR(0x400000), QColor(0, 0, 64));
    // The byte above blue, 0x7F here, has no effect on the colour.
    EXPECT_EQ(ToolColor::fromBGR(0x7F123456), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(ToolColor::toBGR(QColor(25, 25, 230)), ToolColor::RGB(25, 25, 230));
}

class PictureBoxTest : public ::testing::Test
{
protected:
    // At 360 by 180 pixels, a scale 360 wide and 180 high makes one user unit one pixel. BackColor
    // is set before Cls so that the cleared image has the colour the tests expect where nothing is
    // drawn.
    void SetUp() override
    {
        pic.resize(360, 180);
        pic.BackColor = QColor(0, 0, 64);
        pic.Cls();
    }
    PictureBox pic;
};

// The height is bottom minus top, -90 - 90 = -180, and its negative sign is what makes y grow
// upward.
TEST_F(PictureBoxTest, UserScaleMapsCornersBothWays)
{
    pic.Scale(0, 90, 360, -90);
    EXPECT_DOUBLE_EQ(pic.ScaleWidth(), 360.0);
    EXPECT_DOUBLE_EQ(pic.ScaleHeight(), -180.0);
    EXPECT_EQ(pic.toPixel(0, 90), QPointF(0, 0));
    EXPECT_EQ(pic.toPixel(360, -90), QPointF(360, 180));
    EXPECT_EQ(pic.toPixel(180, 0), QPointF(180, 90));
    const QPointF back = pic.toUser(pic.toPixel(123.5, -45.25));
    EXPECT_NEAR(back.x(), 123.5, 1e-9);
    EXPECT_NEAR(back.y(), -45.25, 1e-9);

    // Centred north: x runs 180..540.
    pic.Scale(180, 90, 540, 0);
    EXPECT_NEAR(pic.toUser(QPointF(190, 0)).x(), 370.0, 1e-9);
    // Halfway down the 180 pixels is halfway from 90 to 0, hence 45.
    EXPECT_NEAR(pic.toUser(QPointF(0, 90)).y(), 45.0, 1e-9);

    // A scale without width or height is refused.
    pic.Scale(5, 5, 5, 10);
    // The refused call leaves the previous scale in force, so the left edge is still 180 and not
    // 5.
    EXPECT_DOUBLE_EQ(pic.ScaleLeft(), 180.0);
}

TEST_F(PictureBoxTest, DrawingLandsWhereTheScaleSaysAndStays)
{
    pic.Scale(0, 90, 360, -90);
    EXPECT_EQ(pic.pointColor(10, 10), QColor(0, 0, 64));
    // Half units aim at the middle of a pixel: y 45.5 maps to 90 - 45.5 = 44.5, inside row 44.
    // Whole units would fall on the border between two pixels.
    pic.PSet(100.5, 45.5, QColor(255, 255, 0));
    EXPECT_EQ(pic.image().pixelColor(100, 44), QColor(255, 255, 0));
    EXPECT_EQ(pic.pointColor(100.5, 45.5), QColor(255, 255, 0));
    EXPECT_DOUBLE_EQ(pic.CurrentX, 100.5);

    pic.Line(0, -45.5, 360, -45.5, QColor(150, 150, 150));
    EXPECT_EQ(pic.image().pixelColor(200, 135), QColor(150, 150, 150));
    EXPECT_EQ(pic.image().pixelColor(200, 120), QColor(0, 0, 64));

    pic.Line(10, 10, 20, 0, QColor(255, 0, 0), PictureBox::LineKind::BoxFilled);
    EXPECT_EQ(pic.pointColor(15, 5), QColor(255, 0, 0));

    // The radius is in user units, so x 315 lies 15 from the centre, outside the circle, and keeps
    // the background.
    pic.Circle(300, 0, 10, QColor(0, 255, 0), QColor(0, 255, 0));
    EXPECT_EQ(pic.pointColor(300, 0), QColor(0, 255, 0));
    EXPECT_EQ(pic.pointColor(315, 0), QColor(0, 0, 64));

    // Showing, hiding and growing the widget keep what was drawn.
    pic.show();
    pic.hide();
    // Growing extends the image without stretching it: the point drawn earlier stays at pixel
    // (100, 44).
    pic.resize(400, 200);
    EXPECT_EQ(pic.image().pixelColor(100, 44), QColor(255, 255, 0));
    EXPECT_EQ(pic.image().size(), QSize(400, 200));

    pic.Cls();
    EXPECT_EQ(pic.image().pixelColor(100, 44), QColor(0, 0, 64));
    // Cls moves the current position to the top left corner of the user scale, here (0, 90), not
    // to (0, 0).
    EXPECT_DOUBLE_EQ(pic.CurrentX, 0.0);
    EXPECT_DOUBLE_EQ(pic.CurrentY, 90.0);
}

TEST_F(PictureBoxTest, PrintWritesAtTheCurrentPositionAndMovesDown)
{
    pic.Scale(0, 90, 360, -90);
    pic.ForeColor = QColor(255, 255, 255);
    pic.CurrentX = 100;
    pic.CurrentY = 50;
    // With false as second argument the line stays open: x advances by the text's width and y
    // stays. The empty Print that follows ends the line and returns x to the left edge.
    pic.Print(QStringLiteral("MMMM"), false);
    EXPECT_NEAR(pic.CurrentX, 100 + pic.TextWidth(QStringLiteral("MMMM")), 1e-9);
    EXPECT_DOUBLE_EQ(pic.CurrentY, 50.0);
    pic.Print(QString());
    EXPECT_DOUBLE_EQ(pic.CurrentX, 0.0);
    EXPECT_NEAR(pic.CurrentY, 50.0 - pic.TextHeight(), 1e-9); // y grows upward here
    EXPECT_GT(pic.TextHeight(), 0.0);

    int white = 0;
    const QPointF at = pic.toPixel(100, 50);
    // The current position is the top left of the text, so the glyphs are sought right of and
    // below it. The background has no red, so a red value above 100 can only come from the white
    // text.
    for (int x = int(at.x()); x < int(at.x()) + 30; ++x)
        for (int y = int(at.y()); y < int(at.y()) + 15; ++y)
            white += pic.image().pixelColor(x, y).red() > 100; // text is antialiased
    EXPECT_GT(white, 20);
}

TEST_F(PictureBoxTest, PointerComesOutInUserUnits)
{
    pic.Scale(180, 90, 540, 0);
    QSignalSpy moves(&pic, &PictureBox::MouseMove);
    QMouseEvent move(QEvent::MouseMove, QPointF(190, 45), QPointF(190, 45), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers the event before it returns, so the spy can be read at once without an
    // event loop.
    QApplication::sendEvent(&pic, &move);
    ASSERT_EQ(moves.size(), 1);
    EXPECT_NEAR(moves.at(0).at(0).toDouble(), 370.0, 1e-9);
    // Pixel row 45 is a quarter of the 180 pixel height, and a quarter of the way from 90 to 0 is
    // 67.5.
    EXPECT_NEAR(moves.at(0).at(1).toDouble(), 67.5, 1e-9);
}

} // namespace
