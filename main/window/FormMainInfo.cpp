// The main window's share of the object information: the source-list pop-up over the
// map (caption box, close box and list), its menu, and the information commands of the
// map's and the dome's pop-up menus. The logic is WindowInfoService's.
#include "window/FormMain.h"

#include "text/WholePoint.h"
#include "window/WindowInfo.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidget>

#include <cmath>
#include <exception>

namespace Horizel {

namespace {

WindowInfoService *infoOf(FormMainCore &core)
{
    return dynamic_cast<WindowInfoService *>(&core.info());
}

// Gives a box its font when it is first shown. The pop-up's boxes are the only text of
// their font in the window and start hidden: finding and loading the font would cost
// the window's opening a few milliseconds for boxes that are not seen.
class FontWhenShown : public QObject
{
public:
    FontWhenShown(QWidget *box, const QFont &font) : QObject(box), m_font(font)
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            static_cast<QWidget *>(watched)->setFont(m_font);
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QFont m_font;
};

// The caption box and the close box: grey boxes with yellow bold text, no border.
void styleCaptionBox(QLineEdit *box)
{
    box->setReadOnly(true);
    box->setFrame(false);
    box->setFocusPolicy(Qt::NoFocus);
    box->setCursor(Qt::ArrowCursor);
    QFont font(QStringLiteral("Arial"), 9);
    font.setBold(true);
    if (box->isVisible())
        box->setFont(font);
    else
        new FontWhenShown(box, font);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Text, QColor(0xFF, 0xFF, 0x00));
    box->setPalette(p);
}

// Watches the pop-up's boxes for the clicks the window acts on.
class PopupClicks : public QObject
{
public:
    PopupClicks(QObject *parent, std::function<void(QObject *, QMouseEvent *)> onPress)
        : QObject(parent), m_onPress(std::move(onPress))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            m_onPress(watched, static_cast<QMouseEvent *>(event));
            return true;
        }
        return false;
    }

private:
    std::function<void(QObject *, QMouseEvent *)> m_onPress;
};

} // namespace

void FormMain::wireInfo()
{
    WindowInfoService *info = infoOf(*m_core);
    if (!info)
        return;
    auto *caption = qobject_cast<QLineEdit *>(control(QStringLiteral("txtLBLSrcList")));
    auto *close = make<QLineEdit>("txtLBLSrcListX", Pic1);
    close->setText(QStringLiteral("X"));
    close->resize(11, 15);
    close->hide();
    if (caption) {
        styleCaptionBox(caption);
        caption->setText(QStringLiteral("Source List"));
    }
    styleCaptionBox(close);

    ListView1->setColumnCount(5);
    ListView1->setHeaderLabels({QStringLiteral("Source Name"), QStringLiteral("RA"),
                                QStringLiteral("DECL"), QStringLiteral("Freq MHz"),
                                QStringLiteral("Flux")});
    ListView1->setRootIsDecorated(false);
    ListView1->setSortingEnabled(false);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->header()->setSectionsClickable(true);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Over the pop-up the pointer is the default one, not the map's crosshair.
    ListView1->setCursor(Qt::ArrowCursor);
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this, info](int section) {
        info->ListView1_ColumnClick(ListView1->headerItem()->text(section));
    });
    connect(ListView1, &QTreeWidget::currentItemChanged, this,
            [this, info](QTreeWidgetItem *current) {
                if (!m_fillingRows && current)
                    info->selectRow(ListView1->indexOfTopLevelItem(current));
            });
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this, info](QPoint pos) {
        if (QTreeWidgetItem *item = ListView1->itemAt(pos)) {
            ListView1->setCurrentItem(item);
            info->selectRow(ListView1->indexOfTopLevelItem(item));
        }
        if (QAction *plot = menuItem(QStringLiteral("mnuPlotFlux")))
            plot->setVisible(info->plotFluxOffered());
        showPopList(ListView1->viewport()->mapToGlobal(pos));
    });

    // The pop-up's place is its widgets'; the service reads and moves them.
    info->readPopup = [this, caption, close] {
        Info::PopupGeometry g;
        g.caption = caption ? caption->geometry() : QRect();
        g.close = close->geometry();
        g.list = ListView1->geometry();
        return g;
    };
    info->writePopup = [this, caption, close](const Info::PopupGeometry &g) {
        if (caption)
            caption->setGeometry(g.caption);
        close->setGeometry(g.close);
        ListView1->setGeometry(g.list);
    };

    auto *clicks = new PopupClicks(this, [this, info, caption, close](QObject *w, QMouseEvent *e) {
        if (w == close && e->button() == Qt::LeftButton)
            info->hideList();
        else if (w == caption && e->button() == Qt::RightButton)
            showPopList(ToWholePoint(e->globalPosition()));
    });
    close->installEventFilter(clicks);
    if (caption)
        caption->installEventFilter(clicks);

    // The pop-up's menu. Commands of parts the window does not have yet stay off.
    m_popList = new QMenu(this);
    m_popList->setObjectName(QStringLiteral("mnuPopList"));
    auto run = [this](const std::function<void()> &command) {
        return [this, command] {
            try {
                command();
            } catch (const std::exception &e) {
                qWarning("Main window: a command failed: %s", e.what());
            }
            m_core->touch();
        };
    };
    connect(addItem(m_popList, "mnuHideList", QStringLiteral("Hide List"), true),
            &QAction::triggered, this, run([info] { info->hideList(); }));
    addItem(m_popList, "mnuListMoreInfo", QStringLiteral("More Info"), false);
    connect(addItem(m_popList, "mnuListPointTo", QStringLiteral("Point To"), true),
            &QAction::triggered, this, run([info] { info->mnuListPointTo_Click(); }));
    connect(addItem(m_popList, "mnuListMoveBeamTo", QStringLiteral("Move Beam To"),
                    static_cast<bool>(info->placeBeam)),
            &QAction::triggered, this, run([info] { info->mnuListMoveBeamTo_Click(); }));
    addItem(m_popList, "mnuPlotFlux", QStringLiteral("Plot Flux"), false);
    addItem(m_popList, "mnuListAddLabel", QStringLiteral("Add Label"), false);
    addItem(m_popList, "mnuListAddWatch", QStringLiteral("Add Watch"), false);
    addItem(m_popList, "mnuListTrack", QStringLiteral("Track"), false);
    addItem(m_popList, "mnuPopListAddTask", QStringLiteral("Add Task"), false);
    connect(m_popList, &QMenu::aboutToShow, this, [this] {
        if (QAction *a = menuItem(QStringLiteral("mnuPopListAddTask")))
            a->setVisible(m_core->controls.LVVisible);
    });

    // The map's pop-up menu: "Info" and "Star Info".
    if (QAction *a = menuItem(QStringLiteral("mnuInfo"))) {
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, run([info] { info->mnuInfo_Click(); }));
    }
    if (QAction *a = menuItem(QStringLiteral("mnuStarInfo"))) {
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, run([info] { info->mnuStarInfo_Click(); }));
    }

    // The dome view's pop-up menu: "Info" at the map point under the dome pointer, and
    // the telescope's items after it, off until the telescope client has them.
    if (QAction *domeInfo = menuItem(QStringLiteral("mnuDomeMoreInfo"))) {
        domeInfo->setEnabled(true);
        connect(domeInfo, &QAction::triggered, this,
                run([info] { info->mnuDomeMoreInfo_Click(); }));
        if (QMenu *dome = m_domeTools) {
            const QList<QAction *> items = dome->actions();
            const qsizetype at = items.indexOf(domeInfo);
            QAction *before = at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr;
            const std::pair<const char *, const char *> telescopeItems[] = {
                {"mnuDomeTrack", "Track"},
                {"mnuDomeAddTask", "Add Task"},
                {"mnuDomePlaceBeam", "Place Beam"}};
            for (const auto &[name, text] : telescopeItems) {
                QAction *a = addItem(dome, name, QString::fromLatin1(text), false);
                dome->removeAction(a);
                dome->insertAction(before, a);
            }
        }
    }
}

void FormMain::showPopList(const QPoint &globalPos)
{
    if (m_popList)
        m_popList->exec(globalPos);
}

void FormMain::applyInfoControls()
{
    const FormMainControls &c = m_core->controls;
    if (QWidget *close = control(QStringLiteral("txtLBLSrcListX")))
        close->setVisible(c.ListView1Visible);
    WindowInfoService *info = infoOf(*m_core);
    if (!info || info->rowsVersion() == m_rowsShown)
        return;
    m_rowsShown = info->rowsVersion();
    m_fillingRows = true;
    ListView1->clear();
    const Info::ListPopupRows &rows = info->rows();
    for (const Info::ListRow &row : rows.rows()) {
        auto *item = new QTreeWidgetItem(ListView1);
        for (int i = 0; i < 5; ++i)
            item->setText(i, row.columns[static_cast<size_t>(i)]);
    }
    if (rows.selected() >= 0)
        ListView1->setCurrentItem(ListView1->topLevelItem(rows.selected()));
    ListView1->header()->setSortIndicatorShown(true);
    ListView1->header()->setSortIndicator(
        rows.sortColumn(), rows.descending() ? Qt::DescendingOrder : Qt::AscendingOrder);
    m_fillingRows = false;
}

} // namespace Horizel
