// The tool row's pictures: the icons read a size only when it is drawn, and draw what the
// style's own standard icons draw, in every size and mode.
#include "WindowFakes.h"

#include "window/FormMain.h"
#include "window/ToolRowIcons.h"

#include <QImage>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using Horizel::FormMain;

const QStyle::StandardPixmap kPictures[] = {
    QStyle::SP_MediaPlay,
    QStyle::SP_MediaStop,
    QStyle::SP_DriveNetIcon,
    QStyle::SP_ComputerIcon,
    QStyle::SP_ArrowBack,
    QStyle::SP_BrowserReload,
    QStyle::SP_FileDialogDetailedView,
    QStyle::SP_DialogApplyButton,
    QStyle::SP_DialogYesButton,
    QStyle::SP_FileDialogListView,
    QStyle::SP_FileDialogContentsView,
};

QImage painted(const QIcon &icon, const QRect &rect, QIcon::Mode mode, qreal pixelsAPoint)
{
    QImage img(QSize(70, 70) * pixelsAPoint, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(pixelsAPoint);
    img.fill(Qt::transparent);
    QPainter p(&img);
    icon.paint(&p, rect, Qt::AlignCenter, mode);
    return img;
}

// Each icon is asked in the same order as its twin: an icon may change what it draws
// after its first drawing.
TEST(ToolRowIcons, DrawWhatTheStylesIconsDrawInEverySizeAndMode)
{
    QWidget widget;
    for (const QStyle::StandardPixmap picture : kPictures) {
        SCOPED_TRACE(testing::Message() << "standard pixmap " << picture);
        const QIcon ours = ToolRowIcons::standardIcon(widget, picture);
        const QIcon style = widget.style()->standardIcon(picture);
        ASSERT_FALSE(ours.isNull());
        for (const QIcon::Mode mode :
             {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
            EXPECT_EQ(ours.availableSizes(mode), style.availableSizes(mode)) << mode;
            for (int side = 1; side <= 160; ++side) {
                const QSize size(side, side);
                EXPECT_EQ(ours.actualSize(size, mode), style.actualSize(size, mode))
                    << side << " mode " << mode;
                EXPECT_EQ(ours.pixmap(size, mode).toImage(), style.pixmap(size, mode).toImage())
                    << side << " mode " << mode;
            }
            for (const qreal pixelsAPoint : {1.0, 2.0, 3.0}) {
                for (const QRect rect :
                     {QRect(0, 0, 16, 16), QRect(3, 2, 23, 17), QRect(0, 0, 64, 64)})
                    EXPECT_EQ(painted(ours, rect, mode, pixelsAPoint),
                              painted(style, rect, mode, pixelsAPoint))
                        << rect.width() << "x" << rect.height() << " mode " << mode << " at "
                        << pixelsAPoint << " pixels a point";
            }
        }
    }
}

TEST(ToolRowIcons, ElsewhereTheStyleGivesItsOwnIcons)
{
    QWidget widget;
    widget.setLayoutDirection(Qt::RightToLeft);
    // Right to left the style turns its arrows: its own icon is given.
    const QIcon ours = ToolRowIcons::standardIcon(widget, QStyle::SP_ArrowBack);
    EXPECT_EQ(ours.pixmap(16).toImage(),
              widget.style()->standardIcon(QStyle::SP_ArrowBack).pixmap(16).toImage());
    // A picture not known here comes from the style.
    const QIcon other = ToolRowIcons::standardIcon(widget, QStyle::SP_TrashIcon);
    EXPECT_EQ(other.pixmap(16).toImage(),
              widget.style()->standardIcon(QStyle::SP_TrashIcon).pixmap(16).toImage());
}

class ToolRowWindowTest : public Horizel::WindowTest
{
};

// The real window's tool buttons, drawn as the user sees them: each button's picture,
// enabled or not, is the style's.
TEST_F(ToolRowWindowTest, TheWindowsToolButtonsShowTheStylesPictures)
{
    auto *w = new FormMain([](Horizel::FormMainCore &) { return Horizel::WindowServices{}; });
    w->core().Form_Load();
    w->applyControls();
    w->show();
    const std::pair<const char *, QStyle::StandardPixmap> buttons[] = {
        {"cmdUpdateSkyTime", QStyle::SP_MediaPlay},
        {"cmdConnectToScope", QStyle::SP_DriveNetIcon},
        {"cmdTelescope", QStyle::SP_ComputerIcon},
        {"cmdStopTracking", QStyle::SP_MediaStop},
        {"cmdUndo", QStyle::SP_ArrowBack},
        {"cmdResetView", QStyle::SP_BrowserReload},
        {"cmdManualView", QStyle::SP_FileDialogDetailedView},
        {"cmdBeamChar", QStyle::SP_DialogApplyButton},
        {"cmdListScreen", QStyle::SP_FileDialogListView},
        {"cmdBeamList", QStyle::SP_FileDialogContentsView},
    };
    for (const auto &[name, picture] : buttons) {
        auto *button = qobject_cast<QPushButton *>(w->control(QString::fromLatin1(name)));
        ASSERT_NE(button, nullptr) << name;
        const QIcon style = w->style()->standardIcon(picture);
        const QIcon::Mode mode = button->isEnabled() ? QIcon::Normal : QIcon::Disabled;
        EXPECT_EQ(button->icon().pixmap(button->iconSize(), mode).toImage(),
                  style.pixmap(button->iconSize(), mode).toImage())
            << name;
    }
    w->close();
    delete w;
}

} // namespace
