// The active-label controls over the map: the pool of picture and text slots, pictures
// placed and sized, texts dressed, the anchor change, Hide, the double click through the
// opener, a drag and drop, and the slots following an edited label list.
#include "LabelTestSupport.h"

#include "labels/ActiveLabelPool.h"
#include "labels/LabelLayer.h"

#include "platform/UrlOpener.h"
#include "skymap/MapView.h"
#include "skymap/layers/sky/SkyLayerState.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace LabelTest;

namespace {

// An 800 x 400 map of RA 12 h .. 8 h and Dec +40 .. -40 (200 pixels per hour, 5 per
// degree), with the forty controls on a picture widget.
struct Pool
{
    // The hooks and the signal handler capture this, so a Pool has to stay where it was built.
    Pool()
    {
        map.shared = &shared;
        map.setPictureSize(800, 400);
        sky = std::make_shared<SkyMap::SkyLayerState>();
        layer = Labels::installLabelLayer(map, sky);
        // This hook and the pool's refresh below add to the same counter, so redraws tells how
        // many redraws were asked for, not which of the two asked.
        layer->hooks.redraw = [this] { ++redraws; };
        picture.resize(800, 400);
        Labels::ActiveLabelPool::Controls images{};
        Labels::ActiveLabelPool::Controls texts{};
        // Index 0 gets a control as well, which lets slot numbers index the arrays directly; the
        // slots the tests fill are 1 to 20. The picture widget is the parent and deletes the
        // labels.
        for (int k = 0; k <= 20; ++k) {
            images[static_cast<size_t>(k)] = new QLabel(&picture);
            texts[static_cast<size_t>(k)] = new QLabel(&picture);
        }
        pool = std::make_shared<Labels::ActiveLabelPool>(map, *layer, images, texts);
        pool->refresh = [this] { ++redraws; };
        // A clock that stands still lets a test compare NextRun with an exact value.
        pool->now = [] { return 46000.0; };
        layer->setControls(pool);
        QObject::connect(&map, &SkyMap::MapView::statusTextChanged, &map,
                         [this](const QString &t) { statuses.append(t); });
        map.ZoomTo(12, 8, 40, -40);
        pngPath = dir.path() + QStringLiteral("/p.png");
        // 16 x 12 has the same 4:3 shape as the default 160 x 120 of pictureResult, so a height
        // worked out from the file agrees with the one given there.
        QImage img(16, 12, QImage::Format_RGB32);
        img.fill(Qt::red);
        img.save(pngPath);
    }
    ObjectLabel pictureLabel(const QString &text = QStringLiteral("pic")) const
    {
        ObjectLabel l = printed(text, 10, 0);
        l.ScriptFile = Labels::fixedText(QStringLiteral("p.hls"), ObjectLabel::kFileWidth);
        l.PictureFile = Labels::fixedText(pngPath, ObjectLabel::kFileWidth);
        l.Link = Labels::fixedText(QStringLiteral("https://example.org/a"), ObjectLabel::kLinkWidth);
        return l;
    }
    // The picture file stays empty here, and that is what sets a text label apart from a picture
    // label.
    ObjectLabel textLabel(const QString &text = QStringLiteral("txt")) const
    {
        ObjectLabel l = printed(text, 10, 0);
        l.ScriptFile = Labels::fixedText(QStringLiteral("t.hls"), ObjectLabel::kFileWidth);
        return l;
    }
    ModuleURLGrab::LabelScriptResult pictureResult(double w = 160, double h = 120) const
    {
        ModuleURLGrab::LabelScriptResult r;
        r.pictureFile = pngPath;
        r.pictureWidth = w;
        r.pictureHeight = h;
        return r;
    }
    // This is a reference into the map's current view, so a test that writes through it edits the
    // list behind the pool's back. The tags of the controls catch up only at a later pool call
    // such as resync or reload.
    QList<ObjectLabel> &labels() { return map.currentView().Labels; }

    QTemporaryDir dir;
    QString pngPath;
    SkyMap::SharedState shared;
    SkyMap::MapView map;
    std::shared_ptr<SkyMap::SkyLayerState> sky;
    std::shared_ptr<Labels::LabelLayer> layer;
    QWidget picture;
    std::shared_ptr<Labels::ActiveLabelPool> pool;
    int redraws = 0;
    QStringList statuses;
};

// The global position is worked out from where the widget is at the time of the call, so the same
// local point means another global point once the control has moved. sendEvent delivers at once
// and takes no ownership, which is why the event may live on the stack.
void mouse(QWidget *w, QEvent::Type type, QPoint local, Qt::MouseButton button,
           Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(ActiveLabels, ThePoolFillsThenPicturesAreOutOfSpaceWhileTextsStillShow)
{
    Pool p;
    // Entry 0 is a placeholder: labels count from 1, so that ControlSlot 0 can mean no control and
    // tag -1 a free one.
    QList<ObjectLabel> list{ObjectLabel{}};
    for (int i = 1; i <= 21; ++i)
        list.append(p.pictureLabel(QStringLiteral("  pic %1 ").arg(i)));
    ObjectLabel text = p.textLabel();
    text.FontName = Labels::fixedText(QStringLiteral("DejaVu Serif"), ObjectLabel::kFontNameWidth);
    text.FontSize = 15;
    text.FontBold = kFlagTrue;
    text.Transparent = kFlagFalse;
    text.BackColor = 0x000000FF; // red
    text.ForeColor = 0x00FF0000; // blue
    list.append(text);
    p.labels() = list;
    // 21 pictures ask for 20 slots. Slots are handed out in order, so label k gets slot k, and
    // label 21 is left with slot 0 and the status text.
    for (int i = 1; i <= 21; ++i)
        p.pool->showPicture(p.map, i, QPointF(10 * i, 20), p.pictureResult());
    for (int k = 1; k <= 20; ++k) {
        EXPECT_EQ(p.labels().at(k).ControlSlot, k);
        EXPECT_EQ(p.pool->pictureTag(k), k);
        // The picture widget is not shown in this test, so isVisible would be false for every
        // control; isVisibleTo asks only whether the control itself is hidden.
        EXPECT_TRUE(p.pool->pictureControl(k)->isVisibleTo(&p.picture));
    }
    EXPECT_EQ(p.labels().at(21).ControlSlot, 0);
    EXPECT_EQ(p.statuses.last(), QStringLiteral("Out of Picture Space for Labels"));

    ModuleURLGrab::LabelScriptResult r;
    r.text = QStringLiteral("<b>bold?</b>\nline two");
    p.pool->showText(p.map, 22, QPointF(33.6, 44.2), r);
    // Text slots are counted apart from picture slots: slot 1 is free here although all twenty
    // picture slots are taken.
    EXPECT_EQ(p.labels().at(22).ControlSlot, 1);
    QLabel *c = p.pool->textControl(1);
    EXPECT_EQ(c->textFormat(), Qt::PlainText);
    EXPECT_EQ(c->text(), r.text);
    // The position is cut to whole pixels, not rounded: 33.6 gives 33, where rounding would give
    // 34.
    EXPECT_EQ(c->pos(), QPoint(33, 44));
    EXPECT_EQ(c->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(c->font().bold());
    EXPECT_TRUE(c->autoFillBackground());
    EXPECT_EQ(c->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(c->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(p.pool->textTag(1), 22);
    EXPECT_TRUE(c->isVisibleTo(&p.picture));

    // The first picture: its size, corner on the anchor, its trimmed tool tip.
    QLabel *first = p.pool->pictureControl(1);
    EXPECT_EQ(first->geometry(), QRect(10, 20, 160, 120));
    EXPECT_EQ(first->toolTip(), QStringLiteral("pic 1"));
    EXPECT_EQ(p.labels().at(1).PictureWidth, 160);
    // A height of 0 means none was given and must not end up in the label. The 120 expected fits
    // the file's shape: 160 * 12 / 16 = 120.
    p.pool->showPicture(p.map, 1, QPointF(10, 20), p.pictureResult(160, 0));
    EXPECT_EQ(p.labels().at(1).PictureHeight, 120);

    // Hide frees slot 3 at once; the label waiting takes it.
    p.pool->ALImageIndex = 3;
    p.pool->hidePictureLabel(3);
    EXPECT_FALSE(isSet(p.labels().at(3).Enabled));
    // Times are in days, so 4.0 / 86400.0 puts the next run four seconds after the fixed clock.
    EXPECT_DOUBLE_EQ(p.labels().at(3).NextRun, 46000.0 + 4.0 / 86400.0);
    EXPECT_EQ(p.labels().at(3).ControlSlot, 0);
    EXPECT_FALSE(p.pool->pictureControl(3)->isVisibleTo(&p.picture));
    // The count covers everything since the Pool was built, so none of the showPicture and
    // showText calls above asked for a redraw; only hiding did.
    EXPECT_EQ(p.redraws, 1);
    p.pool->showPicture(p.map, 21, QPointF(0, 0), p.pictureResult());
    EXPECT_EQ(p.labels().at(21).ControlSlot, 3);

    // Labels switched off hide every control; a reload frees them all.
    p.pool->hideAll();
    EXPECT_FALSE(first->isVisibleTo(&p.picture));
    EXPECT_FALSE(c->isVisibleTo(&p.picture));
    // Both directions of the link have to be cleared: the tag from control to label and
    // ControlSlot from label to control. If one were left, a control could act for a label that no
    // longer owns it.
    p.pool->reload();
    for (int k = 1; k <= 20; ++k) {
        EXPECT_EQ(p.pool->pictureTag(k), -1);
        EXPECT_EQ(p.pool->textTag(k), -1);
    }
    for (const ObjectLabel &l : p.labels())
        EXPECT_EQ(l.ControlSlot, 0);
}

TEST(ActiveLabels, AnUnreadablePictureKeepsTheControlAsItWas)
{
    Pool p;
    ObjectLabel l = p.pictureLabel();
    // Only the label's own field names the missing file; the result passed below still names the
    // readable one. The error therefore shows that the picture is loaded from the label.
    l.PictureFile = Labels::fixedText(p.dir.path() + QStringLiteral("/none.png"),
                                      ObjectLabel::kFileWidth);
    p.labels() = {ObjectLabel{}, l};
    p.pool->showPicture(p.map, 1, QPointF(1, 1), p.pictureResult());
    EXPECT_TRUE(p.statuses.last().startsWith(QStringLiteral("Label Err: ")));
    // The slot is taken before the picture is loaded, so after a failure the label holds slot 1
    // while the control's tag is still -1. A ControlSlot above 0 does not prove that something is
    // shown.
    EXPECT_EQ(p.labels().at(1).ControlSlot, 1);
    EXPECT_EQ(p.pool->pictureTag(1), -1);
    EXPECT_FALSE(p.pool->pictureControl(1)->isVisibleTo(&p.picture));
    // A slot number no control has is an error too.
    p.labels()[1].ControlSlot = 25;
    p.pool->showPicture(p.map, 1, QPointF(1, 1), p.pictureResult());
    EXPECT_TRUE(p.statuses.last().startsWith(QStringLiteral("Label Err: ")));
}

TEST(ActiveLabels, TheAnchorChangeUsesTheControlsCorner)
{
    struct Case
    {
        int anchor;
        double x, y;
    };
    // The corner lies at (200, 100) in the 800 x 400 picture, and y counts up from the bottom.
    // Anchor 2 takes percentages: 200 / 800 = 25 and 100 - 100 / 400 * 100 = 75. Anchor 3 takes
    // pixels: 200 and 400 - 100 = 300. Anchor 4 leaves the label's own 10 and 0 alone.
    const Case cases[] = {{2, 25, 75}, {3, 200, 300}, {4, 10, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.anchor);
        Pool p;
        p.labels() = {ObjectLabel{}, p.textLabel(), p.pictureLabel()};
        p.labels()[1].ControlSlot = 1; // a text label before the picture with slot 1
        p.pool->showPicture(p.map, 2, QPointF(200, 100), p.pictureResult());
        ASSERT_EQ(p.labels().at(2).ControlSlot, 1);
        // Labels 1 and 2 both carry slot number 1, one for a text and one for a picture. A search
        // by number alone would stop at label 1, so the owner has to be matched by kind too.
        EXPECT_EQ(p.pool->pictureOwner(1), 2);
        EXPECT_FALSE(p.pool->changeAnchor(1, 0)); // the anchor it has
        EXPECT_EQ(p.redraws, 0);
        // The first argument is the picture slot, not the label's index: slot 1 here changes label
        // 2.
        EXPECT_TRUE(p.pool->changeAnchor(1, c.anchor));
        EXPECT_EQ(p.labels().at(2).Anchor, c.anchor);
        EXPECT_NEAR(p.labels().at(2).X, c.x, 1e-9);
        EXPECT_NEAR(p.labels().at(2).Y, c.y, 1e-9);
        EXPECT_EQ(p.labels().at(1).Anchor, 0);
        EXPECT_EQ(p.redraws, 1);
    }
    // RADEC: the corner's own RA and Dec (RA 11 h, Dec +20 at (200, 100)).
    Pool p;
    ObjectLabel l = p.pictureLabel();
    l.Anchor = Labels::kAnchorPixels;
    p.labels() = {ObjectLabel{}, l};
    p.pool->showPicture(p.map, 1, QPointF(200, 100), p.pictureResult());
    EXPECT_TRUE(p.pool->changeAnchor(1, 0));
    // At 200 pixels per hour and 5 per degree the corner gives 12 - 200 / 200 = 11 h and 40 - 100
    // / 5 = 20 degrees.
    EXPECT_NEAR(p.labels().at(1).X, 11.0, 1e-9);
    EXPECT_NEAR(p.labels().at(1).Y, 20.0, 1e-9);
}

TEST(ActiveLabels, ADoubleClickOpensOnlyWebLinksOfTheLabelItShows)
{
    Platform::RecordingUrlOpener opener;
    Pool p;
    ObjectLabel bad = p.pictureLabel();
    bad.Link = Labels::fixedText(QStringLiteral("file:///etc/passwd"), ObjectLabel::kLinkWidth);
    ObjectLabel text = p.textLabel();
    text.Link = Labels::fixedText(QStringLiteral("http://127.0.0.1/t"), ObjectLabel::kLinkWidth);
    p.labels() = {ObjectLabel{}, p.pictureLabel(), bad, text};
    p.pool->showPicture(p.map, 1, QPointF(0, 0), p.pictureResult());
    p.pool->showPicture(p.map, 2, QPointF(0, 0), p.pictureResult());
    ModuleURLGrab::LabelScriptResult r;
    r.text = QStringLiteral("t");
    p.pool->showText(p.map, 3, QPointF(0, 0), r);

    QLabel *c1 = p.pool->pictureControl(1);
    mouse(c1, QEvent::MouseButtonDblClick, QPoint(2, 2), Qt::LeftButton, Qt::LeftButton);
    // Picture slot 2 shows the label with the file link, which must not reach the opener. Text
    // slot 1 belongs to label 3, so just two addresses are recorded.
    p.pool->pictureDoubleClicked(2);
    p.pool->textDoubleClicked(1);
    p.pool->pictureDoubleClicked(5); // free
    EXPECT_EQ(opener.opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/a")),
                                          QUrl(QStringLiteral("http://127.0.0.1/t"))}));

    // The first label goes: its control is freed and no stale tag opens another's link.
    p.labels().removeAt(1);
    // Removing label 1 moves the others down by one, while each keeps its own ControlSlot. The
    // tags are renewed from those slots: picture slot 2 now points to label 1 and text slot 1 to
    // label 2.
    p.pool->resync();
    EXPECT_EQ(p.pool->pictureTag(1), -1);
    EXPECT_EQ(p.pool->pictureTag(2), 1);
    EXPECT_EQ(p.pool->textTag(1), 2);
    p.pool->pictureDoubleClicked(1);
    EXPECT_EQ(opener.opened.size(), 2);
}

TEST(ActiveLabels, ALabelThatChangesItsKindGivesItsOldControlBack)
{
    Pool p;
    p.labels() = {ObjectLabel{}, p.pictureLabel()};
    p.pool->showPicture(p.map, 1, QPointF(0, 0), p.pictureResult());
    ASSERT_EQ(p.labels().at(1).ControlSlot, 1);
    // The next run gives text only.
    p.labels()[1].PictureFile = Labels::fixedText({}, ObjectLabel::kFileWidth);
    ModuleURLGrab::LabelScriptResult r;
    r.text = QStringLiteral("now text");
    p.pool->showText(p.map, 1, QPointF(0, 0), r);
    // ControlSlot is one field for both kinds and reads 1 before and after the change, so only the
    // tags and the visibility show that the picture control was given back.
    EXPECT_EQ(p.pool->pictureTag(1), -1);
    EXPECT_FALSE(p.pool->pictureControl(1)->isVisibleTo(&p.picture));
    EXPECT_EQ(p.pool->textTag(1), 1);
    EXPECT_EQ(p.labels().at(1).ControlSlot, 1);
}

TEST(ActiveLabels, ADraggedPictureIsDroppedWhereItsCornerLies)
{
    Pool p;
    ObjectLabel l = p.pictureLabel();
    l.Anchor = Labels::kAnchorPixels;
    l.X = 200;
    l.Y = 300;
    p.labels() = {ObjectLabel{}, l};
    p.pool->showPicture(p.map, 1, QPointF(200, 100), p.pictureResult());
    QLabel *c = p.pool->pictureControl(1);
    p.picture.show();
    mouse(c, QEvent::MouseButtonPress, QPoint(5, 6), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(p.pool->ALImageIndex, 1);
    // Moved by (+100, +50) in the picture: the control follows, the drop re-anchors.
    mouse(c, QEvent::MouseMove, QPoint(105, 56), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(c->pos(), QPoint(300, 150));
    // The control now sits at (300, 150), so local (5, 6) is the same spot in the picture, (305,
    // 156), that the move ended on.
    mouse(c, QEvent::MouseButtonRelease, QPoint(5, 6), Qt::LeftButton, Qt::NoButton);
    EXPECT_NEAR(p.labels().at(1).X, 300, 1e-6);
    // The pixel anchor counts y from the bottom edge: 400 - 150 = 250.
    EXPECT_NEAR(p.labels().at(1).Y, 250, 1e-6);
    EXPECT_EQ(p.redraws, 1);
}
