/*
 * Lends a fixed set of picture and text controls to the labels of the current view. showPicture
 * and showText claim a slot, fill the control and then write the label's index into the tag; the
 * replace and hide methods act on a control only while that tag still names the label. The pairing
 * is thus recorded twice, in the label's ControlSlot and in the tag arrays, and release, reload
 * and resync bring the two back into step. Mouse events arrive through eventFilter, which turns
 * them into opened links, anchor changes and drags handed to the layer.
 */
#include "labels/ActiveLabelPool.h"

#include "labels/LabelList.h"

#include "astro/DateTimeValue.h"
#include "platform/Clock.h"
#include "platform/UrlOpener.h"
#include "skymap/MapView.h"
#include "skymap/layers/sky/SkyDrawing.h"
#include "text/CheckedNumber.h"
#include "text/WholePoint.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QUrl>

#include <cmath>

namespace Labels {

namespace {

bool isPictureLabel(const ObjectLabel &l)
{
    return !fieldBlank(l.PictureFile);
}

} // namespace

ActiveLabelPool::ActiveLabelPool(SkyMap::MapView &map, LabelLayer &layer, Controls images,
                                 Controls texts, QObject *parent)
    : QObject(parent), m_map(map), m_layer(layer)
{
    for (size_t k = 0; k < images.size(); ++k) {
        m_images[k] = images[k];
        m_texts[k] = texts[k];
    }
    // The arrays start zeroed, and claim takes a slot only when its tag is -1; without this fill
    // it would find none free.
    m_pictureTag.fill(-1);
    m_textTag.fill(-1);
    for (int k = 0; k <= kSlots; ++k) {
        if (QLabel *image = img(k)) {
            image->setScaledContents(true);
            image->hide();
            // Control 0 gets no filter, so slotOf and the mouse code deal with slots 1 to 20 only.
            if (k > 0)
                image->installEventFilter(this);
        }
        if (QLabel *text = txt(k)) {
            // Texts come from outside (web pages, files): never rich text.
            text->setTextFormat(Qt::PlainText);
            text->setWordWrap(false);
            text->setText(k == 0 ? QStringLiteral("    ") : QString());
            text->hide();
            if (k > 0)
                text->installEventFilter(this);
        }
    }
}

ActiveLabelPool::~ActiveLabelPool() = default;

ObjectLabel *ActiveLabelPool::label(int index) const
{
    // Index 0 is refused along with -1, so the "no owner" result of pictureOwner and the tag of a
    // free control can be passed straight in and give nullptr. The pointer leads into the view's
    // list and must not be kept across a change to that list.
    QList<ObjectLabel> &labels = m_map.currentView().Labels;
    if (index < 1 || index >= labels.size())
        return nullptr;
    return &labels[index];
}

// Returns the slot, 0 when none is free, or -1 when the label carries a number outside 0..20,
// which is reported on the status line. Only ControlSlot is written here; the caller sets the tag
// once the control really shows the label.
int ActiveLabelPool::claim(ObjectLabel &l, int index, bool picture)
{
    if (l.ControlSlot < 0 || l.ControlSlot > kSlots) {
        m_map.setStatusText(
            QStringLiteral("Label Err: Invalid control number %1").arg(l.ControlSlot));
        return -1;
    }
    if (l.ControlSlot > 0) {
        // One slot belongs to one control of one kind: a label that changed its kind
        // gives its old control back and claims one of the new kind.
        const auto &otherTags = picture ? m_textTag : m_pictureTag;
        if (otherTags[static_cast<size_t>(l.ControlSlot)] == index) {
            free(!picture, l.ControlSlot);
            l.ControlSlot = 0;
        } else {
            // The number is kept whatever the tag says, so a label whose control is hidden or not
            // yet filled gets the same slot again.
            return l.ControlSlot;
        }
    }
    const auto &tags = picture ? m_pictureTag : m_textTag;
    for (int k = 1; k <= kSlots; ++k) {
        if (tags[static_cast<size_t>(k)] != -1)
            continue;
        // A slot held by another label that is not shown right now is not free either.
        bool held = false;
        // A free tag alone is not proof: showPicture claims a slot before it loads the file, so a
        // failed load leaves a label holding a number whose tag is still -1. The kind is compared
        // too, since picture slot 3 and text slot 3 are different controls and may both be in use.
        const QList<ObjectLabel> &labels = m_map.currentView().Labels;
        for (qsizetype i = 1; i < labels.size() && !held; ++i)
            held = i != index && labels.at(i).ControlSlot == k &&
                   isPictureLabel(labels.at(i)) == picture;
        if (held)
            continue;
        l.ControlSlot = static_cast<qint16>(k);
        return k;
    }
    return 0;
}

// Clears the control and its tag but leaves the ControlSlot of the label alone, because the label
// is not known here. Callers that end a label's hold must zero that field themselves. A slot
// outside 1..20 is ignored.
void ActiveLabelPool::free(bool picture, int slot)
{
    if (slot < 1 || slot > kSlots)
        return;
    if (picture) {
        m_pictureTag[static_cast<size_t>(slot)] = -1;
        if (QLabel *c = img(slot)) {
            c->hide();
            c->clear();
            c->setToolTip(QString());
        }
    } else {
        m_textTag[static_cast<size_t>(slot)] = -1;
        if (QLabel *c = txt(slot)) {
            c->hide();
            c->setText(QString());
        }
    }
}

void ActiveLabelPool::showPicture(SkyMap::MapView &map, int index, QPointF anchorPx,
                                  const ModuleURLGrab::LabelScriptResult &result)
{
    ObjectLabel *l = label(index);
    if (!l)
        return;
    const int slot = claim(*l, index, true);
    if (slot < 0)
        return;
    if (slot == 0) {
        map.setStatusText(QStringLiteral("Out of Picture Space for Labels"));
        return;
    }
    if (result.pictureHeight > 0)
        l->PictureHeight = result.pictureHeight;
    if (result.pictureWidth > 0)
        l->PictureWidth = result.pictureWidth;
    QLabel *c = img(slot);
    if (!c)
        return;
    const QString file = fieldText(l->PictureFile);
    QPixmap picture;
    // The file is loaded before the control is touched, so a picture that cannot be read leaves
    // the control's image, place and tag as they were. The label keeps the slot it claimed, and a
    // later call tries again with the same number.
    if (!picture.load(file)) {
        map.setStatusText(QStringLiteral("Label Err: Cannot read the picture ") +
                          QFileInfo(file).fileName());
        return;
    }
    c->setGeometry(ToInteger<int>(std::round(anchorPx.x())),
                   ToInteger<int>(std::round(anchorPx.y())),
                   std::max(0, ToInteger<int>(std::round(result.pictureWidth))),
                   std::max(0, ToInteger<int>(std::round(result.pictureHeight))));
    c->setPixmap(picture);
    c->show();
    // Set only now that the control holds the picture: replacePicture and hidePicture take a
    // matching tag as the sign that the image belongs to this label.
    m_pictureTag[static_cast<size_t>(slot)] = index;
    c->setToolTip(fieldText(l->Text));
}

void ActiveLabelPool::showText(SkyMap::MapView &map, int index, QPointF anchorPx,
                               const ModuleURLGrab::LabelScriptResult &result)
{
    ObjectLabel *l = label(index);
    if (!l)
        return;
    const int slot = claim(*l, index, false);
    if (slot < 0)
        return;
    if (slot == 0) {
        map.setStatusText(QStringLiteral("Out of Text Active Labels"));
        return;
    }
    QLabel *c = txt(slot);
    if (!c)
        return;
    // Text positions are floored while pictures are rounded: an anchor at 10.7 puts text at 10 and
    // a picture at 11. replaceText floors in the same way, so a moved text does not jump by a
    // pixel.
    c->move(ToInteger<int>(std::floor(anchorPx.x())), ToInteger<int>(std::floor(anchorPx.y())));
    // Any Transparent value other than -1 fills the background with BackColor.
    c->setAutoFillBackground(l->Transparent != -1);
    QPalette p = c->palette();
    p.setColor(QPalette::Window, SkyMap::windowsColor(l->BackColor));
    p.setColor(QPalette::WindowText, SkyMap::windowsColor(l->ForeColor));
    c->setPalette(p);
    c->setTextFormat(Qt::PlainText);
    c->setText(result.text);
    c->setFont(labelFont(*l));
    // The size comes from both the text and the font, so this has to follow setText and setFont.
    c->adjustSize();
    c->show();
    m_textTag[static_cast<size_t>(slot)] = index;
    // Brings the text above overlapping sibling controls; repaint then draws it at once instead of
    // waiting for the event loop.
    c->raise();
    c->repaint();
}

// Moves and shows a control that is already filled, without reading the picture file again. It
// does nothing for a label that showPicture has not yet served.
void ActiveLabelPool::replacePicture(SkyMap::MapView &map, int index, QPointF anchorPx)
{
    (void)map;
    ObjectLabel *l = label(index);
    if (!l || l->ControlSlot < 1 || l->ControlSlot > kSlots)
        return;
    if (m_pictureTag[static_cast<size_t>(l->ControlSlot)] != index)
        return; // the control shows nothing of this label yet
    QLabel *c = img(l->ControlSlot);
    if (!c)
        return;
    c->move(ToWholePoint(anchorPx));
    c->show();
}

void ActiveLabelPool::replaceText(SkyMap::MapView &map, int index, QPointF anchorPx)
{
    (void)map;
    ObjectLabel *l = label(index);
    if (!l || fieldBlank(l->Text) || l->ControlSlot < 1 || l->ControlSlot > kSlots)
        return;
    if (m_textTag[static_cast<size_t>(l->ControlSlot)] != index)
        return;
    QLabel *c = txt(l->ControlSlot);
    if (!c)
        return;
    c->move(ToInteger<int>(std::floor(anchorPx.x())), ToInteger<int>(std::floor(anchorPx.y())));
    c->show();
}

// Hides without freeing: slot and tag stay, so replacePicture can bring the same image back.
void ActiveLabelPool::hidePicture(SkyMap::MapView &map, int index)
{
    (void)map;
    ObjectLabel *l = label(index);
    if (l && l->ControlSlot >= 1 && l->ControlSlot <= kSlots &&
        m_pictureTag[static_cast<size_t>(l->ControlSlot)] == index && img(l->ControlSlot))
        img(l->ControlSlot)->hide();
}

void ActiveLabelPool::hideText(SkyMap::MapView &map, int index)
{
    (void)map;
    ObjectLabel *l = label(index);
    if (l && l->ControlSlot >= 1 && l->ControlSlot <= kSlots &&
        m_textTag[static_cast<size_t>(l->ControlSlot)] == index && txt(l->ControlSlot))
        txt(l->ControlSlot)->hide();
}

// Tests the tag as well as the kind. The tag finds a control still filled from before the label
// changed its kind, while the kind finds a slot that was claimed but never tagged. Both arrays may
// therefore be freed in one call before the label gives up its number.
void ActiveLabelPool::release(SkyMap::MapView &map, int index)
{
    (void)map;
    ObjectLabel *l = label(index);
    if (!l || l->ControlSlot < 1 || l->ControlSlot > kSlots)
        return;
    const int slot = l->ControlSlot;
    // Frees the control this label holds, whichever array it is in.
    if (m_pictureTag[static_cast<size_t>(slot)] == index || isPictureLabel(*l))
        free(true, slot);
    if (m_textTag[static_cast<size_t>(slot)] == index || !isPictureLabel(*l))
        free(false, slot);
    l->ControlSlot = 0;
}

double ActiveLabelPool::pictureControlWidth(int slot) const
{
    if (slot < 1 || slot > kSlots || !img(slot))
        return 0.0;
    return img(slot)->width();
}

void ActiveLabelPool::reload()
{
    if (suspended && suspended())
        return;
    // Controls and labels are reset together; clearing one side alone would leave numbers pointing
    // at controls that another label may claim.
    for (int k = 1; k <= kSlots; ++k) {
        free(true, k);
        free(false, k);
    }
    for (ObjectLabel &l : m_map.currentView().Labels)
        l.ControlSlot = 0;
}

// Works from the labels' ControlSlot and corrects the tags to fit. If label 2 is deleted, the
// former label 5 is now 4, and the tag of its control changes from 5 to 4. A control whose tag is
// -1 stays untagged even when a label holds its number, as it shows nothing yet.
void ActiveLabelPool::resync()
{
    for (int k = 1; k <= kSlots; ++k) {
        const int picOwner = pictureOwner(k);
        if (picOwner < 0)
            free(true, k);
        else if (m_pictureTag[static_cast<size_t>(k)] != -1)
            m_pictureTag[static_cast<size_t>(k)] = picOwner;
        // textOwner counts only labels with a script, so a text label whose script was removed
        // loses its control here and its number in the loop below.
        const int textOwnerIndex = textOwner(k);
        if (textOwnerIndex < 0)
            free(false, k);
        else if (m_textTag[static_cast<size_t>(k)] != -1)
            m_textTag[static_cast<size_t>(k)] = textOwnerIndex;
    }
    // A slot number no control stands for any more (it was freed above) is given up.
    QList<ObjectLabel> &labels = m_map.currentView().Labels;
    for (qsizetype i = 1; i < labels.size(); ++i) {
        ObjectLabel &l = labels[i];
        if (l.ControlSlot < 1 || l.ControlSlot > kSlots)
            continue;
        const bool picture = isPictureLabel(l);
        const int owner = picture ? pictureOwner(l.ControlSlot) : textOwner(l.ControlSlot);
        // The first label with a number is its owner, so duplicates are settled too: if labels 2
        // and 6 both hold picture slot 3, label 2 keeps it and label 6 goes back to 0.
        if (owner != i)
            l.ControlSlot = 0;
    }
}

void ActiveLabelPool::hideAll()
{
    for (int k = 0; k <= kSlots; ++k) {
        if (img(k))
            img(k)->hide();
        if (txt(k))
            txt(k)->hide();
    }
}

// The first match in list order wins. The tag is not consulted, so a label that has claimed a slot
// but shows nothing yet still counts as its owner.
int ActiveLabelPool::pictureOwner(int slot) const
{
    const QList<ObjectLabel> &labels = m_map.currentView().Labels;
    for (qsizetype i = 1; i < labels.size(); ++i) {
        if (labels.at(i).ControlSlot == slot && isPictureLabel(labels.at(i)))
            return static_cast<int>(i);
    }
    return -1;
}

int ActiveLabelPool::textOwner(int slot) const
{
    const QList<ObjectLabel> &labels = m_map.currentView().Labels;
    for (qsizetype i = 1; i < labels.size(); ++i) {
        const ObjectLabel &l = labels.at(i);
        if (l.ControlSlot == slot && !fieldBlank(l.ScriptFile) && !isPictureLabel(l))
            return static_cast<int>(i);
    }
    return -1;
}

void ActiveLabelPool::openLink(const ObjectLabel &l)
{
    const QString link = fieldText(l.Link);
    if (link.isEmpty())
        return;
    // Strict mode rejects a malformed address instead of repairing it. A link without a scheme is
    // refused as well, since an empty scheme matches neither of the two allowed.
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A link comes from a label script: only web addresses are opened.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        m_map.setStatusText(QStringLiteral("Label link refused: ") + link);
        return;
    }
    Platform::urlOpener().open(url);
}

void ActiveLabelPool::pictureDoubleClicked(int slot)
{
    if (slot < 1 || slot > kSlots)
        return;
    const int tag = m_pictureTag[static_cast<size_t>(slot)];
    // A free control's tag is -1, for which label returns nullptr.
    const ObjectLabel *l = label(tag);
    // The tag must still name the label that holds this control.
    if (!l || l->ControlSlot != slot || !isPictureLabel(*l))
        return;
    openLink(*l);
}

void ActiveLabelPool::textDoubleClicked(int slot)
{
    if (slot < 1 || slot > kSlots)
        return;
    const int tag = m_textTag[static_cast<size_t>(slot)];
    const ObjectLabel *l = label(tag);
    if (!l || l->ControlSlot != slot || isPictureLabel(*l))
        return;
    openLink(*l);
}

// Uses the first redraw available: the window's own, then the layer's hook, then a plain refresh
// of the map.
void ActiveLabelPool::redraw()
{
    if (refresh)
        refresh();
    else if (m_layer.hooks.redraw)
        m_layer.hooks.redraw();
    else
        m_map.RefreshView();
}

void ActiveLabelPool::hidePictureLabel(int slot)
{
    ObjectLabel *l = label(pictureOwner(slot));
    if (!l)
        return;
    l->Enabled = kFlagFalse;
    const double t = now ? now() : DateTimeValue::fromQDateTime(Platform::clock().nowUtc());
    // Times are counted in days, so 4.0 / 86400.0 sets the next run four seconds ahead.
    l->NextRun = t + 4.0 / 86400.0;
    // The redraw frees the slot of the disabled label; the control goes at once.
    free(true, slot);
    l->ControlSlot = 0;
    redraw();
}

void ActiveLabelPool::goToUrl(int slot)
{
    if (const ObjectLabel *l = label(pictureOwner(slot)))
        openLink(*l);
}

bool ActiveLabelPool::changeAnchor(int slot, int anchor)
{
    const int owner = pictureOwner(slot);
    ObjectLabel *l = label(owner);
    if (!l || anchor == l->Anchor || anchor < 0 || anchor > kAnchorJupiter)
        return false;
    const QLabel *c = img(slot);
    // The corner is read before the redraw below, which may move the control. X and Y are then
    // worked out from that pixel under the new anchor type, so the picture stays where it is while
    // its coordinates change meaning, for instance from pixels to RA and Dec.
    const QPointF topLeft = c ? QPointF(c->x(), c->y()) : QPointF();
    l->Anchor = static_cast<qint16>(anchor);
    const SkyMap::MapGeometry geo = m_map.geometry();
    setAnchorFromPixel(*l, topLeft, m_layer.anchorFrame(geo));
    redraw();
    return true;
}

// Writes `picture` only when a control matches; on a result of 0 the caller's value is untouched.
int ActiveLabelPool::slotOf(QObject *watched, bool *picture) const
{
    for (int k = 1; k <= kSlots; ++k) {
        if (watched == img(k)) {
            *picture = true;
            return k;
        }
        if (watched == txt(k)) {
            *picture = false;
            return k;
        }
    }
    return 0;
}

// Double clicks serve both kinds of control, while pressing, dragging and dropping serve pictures
// only. A left press starts a drag, moves shift the control alone, and the release hands the new
// corner to the layer, which is where the label itself is changed.
bool ActiveLabelPool::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonPress &&
        type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QObject::eventFilter(watched, event);
    bool picture = false;
    const int slot = slotOf(watched, &picture);
    if (slot == 0)
        return QObject::eventFilter(watched, event);
    // The cast holds because only the four mouse event types get past the test above.
    auto *e = static_cast<QMouseEvent *>(event);
    if (type == QEvent::MouseButtonDblClick) {
        // Ends any drag, so the release that follows a double click is not taken for a drop.
        m_dragging = false;
        if (picture)
            pictureDoubleClicked(slot);
        else
            textDoubleClicked(slot);
        return true;
    }
    if (!picture)
        return QObject::eventFilter(watched, event);
    auto *control = static_cast<QLabel *>(watched);
    if (type == QEvent::MouseButtonPress) {
        ALImageIndex = slot;
        if (e->button() == Qt::LeftButton) {
            // The press point within the control; subtracting it later keeps the same spot of the
            // picture under the pointer.
            grabOffset = e->position();
            m_dragging = true;
            m_dragStartGlobal = ToWholePoint(e->globalPosition());
        } else if (e->button() == Qt::RightButton) {
            const int owner = pictureOwner(slot);
            const ObjectLabel *l = label(owner);
            if (l && popup) {
                // Copied before the pop-up runs, so the comparison afterwards does not need the
                // label again.
                const int current = l->Anchor;
                const int chosen = popup(slot, current, ToWholePoint(e->globalPosition()));
                if (chosen != current)
                    changeAnchor(slot, chosen);
            }
        }
        return true;
    }
    if (type == QEvent::MouseMove && m_dragging && (e->buttons() & Qt::LeftButton)) {
        QWidget *parent = control->parentWidget();
        const QPointF inParent =
            parent ? parent->mapFromGlobal(e->globalPosition()) : e->globalPosition();
        // The pointer is taken in the parent's coordinates because move expects them: pointer
        // (130, 90) with grab offset (10, 5) puts the corner at (120, 85).
        control->move(ToWholePoint(inParent - grabOffset));
        return true;
    }
    if (type == QEvent::MouseButtonRelease && m_dragging && e->button() == Qt::LeftButton) {
        m_dragging = false;
        // Measured in global pixels, as the control itself has moved. One pixel right and one down
        // makes 2 and counts as a click; two right and one down makes 3 and counts as a drop.
        if ((ToWholePoint(e->globalPosition()) - m_dragStartGlobal).manhattanLength() < 3)
            return true;
        QWidget *parent = control->parentWidget();
        const QPointF dropAt =
            parent ? parent->mapFromGlobal(e->globalPosition()) : e->globalPosition();
        const int owner = pictureOwner(slot);
        // A control without an owner has no label to move, so the drop changes nothing.
        if (owner > 0)
            m_layer.dropLabel(owner, dropAt - grabOffset);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Labels
