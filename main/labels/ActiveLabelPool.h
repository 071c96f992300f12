#pragma once
// The active-label controls over the map picture: twenty picture controls (Image1) and
// twenty text controls (LBLT), numbered 1..20 (control 0 of each array is the hidden
// template and never serves). A label holds at most one slot, in the array of its kind
// (picture while its PictureFile is not blank, else text); its ControlSlot keeps the
// number while the control is hidden. Each control's tag names the label it shows
// (-1: free); the pool checks the tag against the label before acting on it.
#include "labels/LabelLayer.h"

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QLabel>

#include <array>
#include <functional>

class QWidget;

namespace Labels {

class ActiveLabelPool : public QObject, public ActiveLabelControls
{
    Q_OBJECT

public:
    static constexpr int kSlots = 20;
    using Controls = std::array<QLabel *, kSlots + 1>;

    // `images` and `texts`: the controls 0..20, children of the map picture.
    ActiveLabelPool(SkyMap::MapView &map, LabelLayer &layer, Controls images, Controls texts,
                    QObject *parent = nullptr);
    ~ActiveLabelPool() override;

    // ActiveLabelControls
    void showPicture(SkyMap::MapView &map, int index, QPointF anchorPx,
                     const ModuleURLGrab::LabelScriptResult &result) override;
    void showText(SkyMap::MapView &map, int index, QPointF anchorPx,
                  const ModuleURLGrab::LabelScriptResult &result) override;
    void replacePicture(SkyMap::MapView &map, int index, QPointF anchorPx) override;
    void replaceText(SkyMap::MapView &map, int index, QPointF anchorPx) override;
    void hidePicture(SkyMap::MapView &map, int index) override;
    void hideText(SkyMap::MapView &map, int index) override;
    void release(SkyMap::MapView &map, int index) override;
    double pictureControlWidth(int slot) const override;

    // FormMain.ReloadALimageControls: every control free and hidden, every label of the
    // current view without a slot. Does nothing while `suspended` says so (the window
    // closing or minimised).
    void reload();
    std::function<bool()> suspended;
    // After the view's labels were replaced by an edited list: every control whose label
    // no longer holds it is freed, the others are tagged with their label's new index.
    void resync();
    // Labels switched off: every control hidden (they keep their labels).
    void hideAll();

    // Tag of a control: its label's index, -1 when free.
    int pictureTag(int slot) const { return m_pictureTag.at(static_cast<size_t>(slot)); }
    int textTag(int slot) const { return m_textTag.at(static_cast<size_t>(slot)); }
    QLabel *pictureControl(int slot) const { return img(slot); }
    QLabel *textControl(int slot) const { return txt(slot); }

    // The owner of picture control `slot`: the first label whose ControlSlot is `slot`
    // and whose PictureFile is not blank; -1 when none.
    int pictureOwner(int slot) const;
    int textOwner(int slot) const;

    // Events of the controls (also called by tests).
    void pictureDoubleClicked(int slot);
    void textDoubleClicked(int slot);
    // The picture pop-up: Hide, the anchor change and Go To URL for picture `slot`.
    void hidePictureLabel(int slot);
    void goToUrl(int slot);
    // Gives the owner of picture `slot` anchor type `anchor`, its X and Y from the
    // control's top-left corner; false when nothing changed (same anchor, no owner).
    bool changeAnchor(int slot, int anchor);

    // Opens the picture pop-up for `slot` at `globalPos` and returns the anchor type
    // chosen (or the label's own when no anchor item was chosen); set by the window.
    std::function<int(int slot, int currentAnchor, QPoint globalPos)> popup;
    // Now as a date-time value (Hide's NextRun); absent: the process clock.
    std::function<double()> now;
    // RefreshView with no limits; absent: the layer's redraw.
    std::function<void()> refresh;

    // FormMain.ALImageIndex and the grab offset of the last press.
    int ALImageIndex = 0;
    QPointF grabOffset;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The label `index` of the current view, or nullptr.
    ObjectLabel *label(int index) const;
    // Claims a slot in the array of the label's kind; 0 when none is free.
    int claim(ObjectLabel &l, int index, bool picture);
    void free(bool picture, int slot);
    void openLink(const ObjectLabel &l);
    void redraw();
    int slotOf(QObject *watched, bool *picture) const;

    SkyMap::MapView &m_map;
    LabelLayer &m_layer;
    QLabel *img(int k) const { return m_images.at(static_cast<size_t>(k)).data(); }
    QLabel *txt(int k) const { return m_texts.at(static_cast<size_t>(k)).data(); }

    // The controls belong to the window; the pool may outlive them.
    std::array<QPointer<QLabel>, kSlots + 1> m_images;
    std::array<QPointer<QLabel>, kSlots + 1> m_texts;
    std::array<int, kSlots + 1> m_pictureTag{};
    std::array<int, kSlots + 1> m_textTag{};
    bool m_dragging = false;
    QPoint m_dragStartGlobal;
};

} // namespace Labels
