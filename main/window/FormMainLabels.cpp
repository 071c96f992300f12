// The main window's share of the labels: the active-label controls over the map, the
// picture pop-up, and the commands of the View > Labels submenu and the map's pop-up.
// The logic lives in the labels library.
#include "window/FormMain.h"

#include "window/SkyServices.h"
#include "window/WindowInfo.h"

#include "astro/DateTimeValue.h"
#include "info/SourceList.h"
#include "labels/ActiveLabelPool.h"
#include "labels/LabelCommands.h"
#include "platform/Clock.h"
#include "settings/SettingsIO.h"
#include "settings/SettingsValues.h"
#include "skymap/MapView.h"
#include "text/CheckedNumber.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include <exception>

namespace Horizel {

// Keeps the flag's copies in step: the settings, the options' checks, the menu item's mark and the
// saved setting. The menu commands hang on triggered, which setChecked() does not emit, so setting
// the mark here cannot start the command again.
void FormMain::setShowLabels(bool on)
{
    m_core->state.settings.ShowLabels = on;
    m_core->options().checks.mnuShowLabels = on;
    if (QAction *a = menuItem(QStringLiteral("mnuShowLabels")))
        a->setChecked(on);
    SettingsIO::saveSetting(QStringLiteral("ShowLabels"), SettingsValues::flagText(on));
}

// Builds the pool of label controls, then the picture pop-up, then the commands, which reach the
// pool through their host callbacks. The menu items it connects must already exist: "Add Label" of
// the source list, for one, is created switched off in wireInfo(). When the map is not a
// SkyMapService nothing is set up at all.
void FormMain::wireLabels()
{
    auto *sky = dynamic_cast<SkyMapService *>(&m_core->map());
    if (!sky)
        return;
    SkyMap::MapView &map = sky->mapView();
    Labels::LabelLayer &layer = sky->labels();
    m_labelPool = std::make_shared<Labels::ActiveLabelPool>(map, layer, Image1, LBLT);
    m_labelPool->suspended = [this] { return m_unloaded || isMinimized(); };
    m_labelPool->refresh = [this] { m_core->map().RefreshView(); };
    m_labelPool->now = [] { return DateTimeValue::fromQDateTime(Platform::clock().nowUtc()); };
    // The layer gets the pool only after its three callbacks are set, so it never holds a
    // half-prepared one.
    layer.setControls(m_labelPool);
    // A picture label dropped on the map (map pixels): its corner is the drop point less
    // the grab offset.
    if (auto *info = dynamic_cast<WindowInfoService *>(&m_core->info())) {
        // An owner of 0 or less means the slot belongs to no label, and the drop is ignored. For
        // example, a drop at (120, 80) with a grab offset of (15, 10) puts the corner at (105,
        // 70). The pool and the layer are held here without ownership, so both must outlive this
        // callback.
        info->dropPictureLabel = [pool = m_labelPool.get(), &layer](double x, double y) {
            const int owner = pool->pictureOwner(pool->ALImageIndex);
            if (owner > 0)
                layer.dropLabel(owner, QPointF(x, y) - pool->grabOffset);
        };
    }

    // The picture pop-up: Hide, the seven anchors and Go To URL.
    m_popImage = new QMenu(this);
    m_popImage->setObjectName(QStringLiteral("mnuPopImage"));
    QAction *hide = addItem(m_popImage, "mnuImageHide", QStringLiteral("Hide"), true);
    // The position in this table is the anchor's number, from 0 for RADEC to 6 for Jupiter. It is
    // stored as the action's data and handed out through NewAnchor, so reordering the rows changes
    // what each number means.
    const char *const anchorItems[7][2] = {
        {"mnuAnchorRADEC", "Anchor RADEC"},    {"mnuAnchorALTAZ", "Anchor AZEL"},
        {"mnuAnchorScreen", "Anchor Screen"},  {"mnuAnchorPixels", "Anchor Pixels"},
        {"mnuAnchorSun", "Anchor Sun"},        {"mnuAnchorMoon", "Anchor Moon"},
        {"mnuAnchorJupiter", "Anchor Jupiter"}};
    for (int i = 0; i < 7; ++i) {
        QAction *a =
            addItem(m_popImage, anchorItems[i][0], QString::fromLatin1(anchorItems[i][1]), true);
        a->setCheckable(true);
        a->setData(i);
        connect(a, &QAction::triggered, this, [this, i] { NewAnchor = i; });
    }
    QAction *goTo = addItem(m_popImage, "mnuGoToURL", QStringLiteral("Go To URL"), true);
    connect(hide, &QAction::triggered, this,
            [this] { m_labelPool->hidePictureLabel(m_labelPool->ALImageIndex); });
    connect(goTo, &QAction::triggered, this,
            [this] { m_labelPool->goToUrl(m_labelPool->ALImageIndex); });
    // exec() blocks until the menu closes, and a chosen anchor's handler has stored its number in
    // NewAnchor by then. With current 2, picking "Anchor Sun" returns 4; closing the menu, "Hide"
    // or "Go To URL" returns 2 unchanged. The marks are reset at each opening because the items
    // are in no exclusive group, and a click would otherwise leave two of them checked.
    m_labelPool->popup = [this](int slot, int current, QPoint globalPos) {
        (void)slot;
        UnCheckAnchorMenus();
        NewAnchor = current;
        CheckAnchorMenu(NewAnchor);
        m_popImage->exec(globalPos);
        return NewAnchor;
    };

    Labels::LabelCommands::Host host;
    // The view is looked up at each call and returned by reference, so a command changes the
    // record that is current at that moment, not a copy.
    host.view = [this]() -> ViewRecord & { return m_core->views().current(); };
    host.refresh = [this] { m_core->map().RefreshView(); };
    host.showLabels = [this] { return m_core->state.settings.ShowLabels; };
    host.setShowLabels = [this](bool on) { setShowLabels(on); };
    host.hideControls = [this] { m_labelPool->hideAll(); };
    host.labelsChanged = [this] { m_labelPool->resync(); };
    host.reloadControls = [this] { m_labelPool->reload(); };
    host.editorContext = [this, sky] {
        Labels::LabelEditorContext c;
        SkyMap::MapView &m = sky->mapView();
        c.mapWidth = m.pictureWidth();
        c.mapHeight = m.pictureHeight();
        c.bodies = sky->labels().bodies();
        c.sourceFile = m_core->catalog().Sourcefile();
        const ViewRecord &v = m_core->views().current();
        c.latitude = v.Latitude;
        c.longitude = v.Longitude;
        c.drawingBackground = m.blankScreenColor;
        c.preview = m.allSkyPicture();
        return c;
    };
    host.colorAt = [sky](double ra, double dec) {
        SkyMap::MapView &m = sky->mapView();
        const QImage &pic = m.pic1();
        const QPoint p(ToInteger<int>(m.geometry().RA2Pix(ra)),
                       ToInteger<int>(m.geometry().Dec2Pix(dec)));
        // A position outside the picture has no pixel to read, so the blank screen colour stands
        // in for it.
        return pic.valid(p) ? pic.pixelColor(p) : m.blankScreenColor;
    };
    // Unlike colorAt, this keeps the fraction of a pixel and does not check that the point lies on
    // the picture.
    host.toPixel = [sky](double ra, double dec) {
        const SkyMap::MapGeometry &g = sky->mapView().geometry();
        return QPointF(g.RA2Pix(ra), g.Dec2Pix(dec));
    };
    host.now = [] { return DateTimeValue::fromQDateTime(Platform::clock().nowUtc()); };
    host.busyDrawing = [this] { return m_core->map().BusyDrawing(); };
    host.parent = this;
    m_labelCommands = std::make_unique<Labels::LabelCommands>(std::move(host));

    // Wraps a command for use as a slot: a std::exception is logged here instead of escaping into
    // Qt's event handling, and touch() runs whether the command succeeded or failed. The command
    // is copied into the result, which outlives this function.
    auto run = [this](const std::function<void()> &command) {
        return [this, command] {
            try {
                command();
            } catch (const std::exception &e) {
                qWarning("Main window: a label command failed: %s", e.what());
            }
            m_core->touch();
        };
    };
    // An item that is not in the menus is skipped without a message; one created switched off is
    // enabled here, together with its connection.
    auto wire = [this](const char *name, const std::function<void()> &slot) {
        if (QAction *a = menuItem(QString::fromLatin1(name))) {
            a->setEnabled(true);
            connect(a, &QAction::triggered, this, slot);
        }
    };
    const auto addCustom = run([this] {
        // With no pointer position to use, the label starts at RA 0, Dec 0.
        const std::optional<QPointF> at = m_core->map().pointerRADec();
        m_labelCommands->AddCustomLabel(at ? at->x() : 0.0, at ? at->y() : 0.0);
    });
    wire("mnuLabelAddCustom", addCustom);
    wire("mnuAddCustomLabel", addCustom);
    if (QAction *show = menuItem(QStringLiteral("mnuShowLabels"))) {
        show->setCheckable(true);
        show->setChecked(m_core->state.settings.ShowLabels);
    }
    wire("mnuShowLabels", run([this] { m_labelCommands->ShowLabelsToggled(); }));
    wire("mnuSelectLabels", run([this] { m_labelCommands->SelectLabels(); }));
    wire("mnuEditLabels", run([this] {
             m_labelCommands->EditLabels([this] { return m_core->Timer1.isActive(); },
                                         [this](bool on) {
                                             if (on)
                                                 m_core->Timer1.start();
                                             else
                                                 m_core->Timer1.stop();
                                         });
         }));
    wire("mnuLableAllInView", run([this] {
             QList<Labels::LabelCommands::Listed> objects;
             // DoInfo() runs before the list is read, and the names and positions are copied out
             // before the list is hidden, so the labelling works on its own copy.
             m_core->info().DoInfo(true);
             for (const Info::SourceListEntry &e : Info::SourceList())
                 objects.append({e.ShortName, e.RA, e.Dec});
             if (auto *info = dynamic_cast<WindowInfoService *>(&m_core->info()))
                 info->hideList();
             m_labelCommands->LabelAllInView(objects);
         }));
    wire("mnuClearAllLabels", run([this] { m_labelCommands->ClearAllLabels(); }));
    // The source list's "Add Label": the selected entry, through the editor.
    if (auto *info = dynamic_cast<WindowInfoService *>(&m_core->info())) {
        wire("mnuListAddLabel", run([this, info] {
                 const std::optional<int> entry = info->selectedEntry();
                 const QVector<Info::SourceListEntry> &list = Info::SourceList();
                 // The selected index is checked against the list as it is now: with five entries
                 // only 0 to 4 pass.
                 if (!entry || *entry < 0 || *entry >= list.size())
                     return;
                 const Info::SourceListEntry &e = list.at(*entry);
                 QString name = e.ShortName;
                 // trimmed() does not strip null characters, so they become spaces first; a name
                 // made only of nulls then counts as empty and gets no label. The trimmed text
                 // serves the test alone, and the editor receives the name with its spaces.
                 name.replace(QChar(0), QLatin1Char(' '));
                 if (name.trimmed().isEmpty())
                     return;
                 m_labelCommands->AddObjectLabel(name, e.RA, e.Dec);
                 m_core->map().RefreshView();
             }));
    }
}

// Clears the anchors' marks only; "Hide" and "Go To URL" are not checkable. Before wireLabels()
// has built the menu it does nothing.
void FormMain::UnCheckAnchorMenus()
{
    if (!m_popImage)
        return;
    for (QAction *a : m_popImage->actions()) {
        if (a->isCheckable())
            a->setChecked(false);
    }
}

void FormMain::CheckAnchorMenu(int Anum)
{
    if (!m_popImage)
        return;
    for (QAction *a : m_popImage->actions()) {
        // "Hide" and "Go To URL" carry no data, which toInt() reads as 0, the number of "Anchor
        // RADEC"; the isCheckable() test keeps them from matching. A number outside 0 to 6 marks
        // nothing.
        if (a->isCheckable() && a->data().toInt() == Anum)
            a->setChecked(true);
    }
}

} // namespace Horizel
