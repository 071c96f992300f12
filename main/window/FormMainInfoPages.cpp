// The main window's share of the information windows and object watches: the pop-up's
// "More Info", "Add Watch" and "Plot Flux", a double click on a row, the "Window" menu,
// dragging the pop-up by its caption box, and drops on the map. The logic is
// WindowInfoService's.
#include "window/FormMain.h"

#include "window/WindowInfo.h"

#include "info/FluxPlotCommand.h"
#include "info/MapDrops.h"
#include "text/WholePoint.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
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

// The map as a drop target: drags inside the program, told apart by the control they
// started on.
class MapDrops : public QObject
{
public:
    MapDrops(QObject *parent, WindowInfoService *info) : QObject(parent), m_info(info) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *e = static_cast<QDropEvent *>(event);
            if (!sourceOf(e->mimeData()).isEmpty()) {
                e->acceptProposedAction();
                return true;
            }
            return false;
        }
        case QEvent::Drop: {
            auto *e = static_cast<QDropEvent *>(event);
            const QMimeData *data = e->mimeData();
            const QString source = sourceOf(data);
            if (source.isEmpty())
                return false;
            e->acceptProposedAction();
            const QString recordMime = QString::fromLatin1(Info::kSourceRecordMime);
            const QByteArray record = data->data(recordMime);
            const QPointF at = e->position();
            try {
                m_info->Pic1_DragDrop(source, at.x(), at.y(),
                                      data->hasFormat(recordMime) ? &record : nullptr);
            } catch (const std::exception &ex) {
                qWarning("Main window: a drop failed: %s", ex.what());
            }
            return true;
        }
        default:
            return false;
        }
    }

private:
    // The control the drag started on: named by the drag, or the catalogue editor's
    // handle for a drag that carries a catalogue record alone.
    static QString sourceOf(const QMimeData *data)
    {
        const QString mime = QString::fromLatin1(Info::kDragSourceMime);
        if (data->hasFormat(mime))
            return QString::fromUtf8(data->data(mime));
        if (data->hasFormat(QString::fromLatin1(Info::kSourceRecordMime)))
            return QString::fromLatin1(Info::kEditorHandleSource);
        return {};
    }

    WindowInfoService *m_info;
};

// The pop-up's caption box as a drag handle: a drag with the left button moves the
// pop-up when it is dropped on the map.
class CaptionDrag : public QObject
{
public:
    CaptionDrag(QObject *parent, QWidget *caption, WindowInfoService *info)
        : QObject(parent), m_caption(caption), m_info(info)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *e = static_cast<QMouseEvent *>(event);
            if (e->button() == Qt::LeftButton) {
                m_pressAt = ToWholePoint(e->position());
                m_info->SrcListGrabX = e->position().x();
            }
            return false;
        }
        if (event->type() != QEvent::MouseMove)
            return false;
        auto *e = static_cast<QMouseEvent *>(event);
        m_info->SrcListGrabX = e->position().x();
        if (!(e->buttons() & Qt::LeftButton) ||
            (ToWholePoint(e->position()) - m_pressAt).manhattanLength() <
                QApplication::startDragDistance())
            return false;
        m_info->SrcListGrabX = m_pressAt.x();
        auto *drag = new QDrag(m_caption);
        auto *data = new QMimeData;
        data->setData(QString::fromLatin1(Info::kDragSourceMime),
                      QByteArray(Info::kPopupCaptionSource));
        drag->setMimeData(data);
        drag->exec(Qt::MoveAction);
        return true;
    }

private:
    QWidget *m_caption;
    WindowInfoService *m_info;
    QPoint m_pressAt;
};

} // namespace

void FormMain::wireInfoPages()
{
    WindowInfoService *info = infoOf(*m_core);
    if (!info)
        return;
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
    info->focusMainWindow = [this] {
        if (!m_unloaded)
            activateWindow();
    };

    if (QAction *a = menuItem(QStringLiteral("mnuListMoreInfo"))) {
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, run([info] { info->mnuListMoreInfo_Click(); }));
    }
    if (QAction *a = menuItem(QStringLiteral("mnuListAddWatch"))) {
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, run([info] { info->mnuListAddWatch_Click(); }));
    }
    if (QAction *a = menuItem(QStringLiteral("mnuPlotFlux"))) {
        // On only once the flux plot window can be opened.
        a->setEnabled(static_cast<bool>(Info::fluxPlotOpener()));
        connect(a, &QAction::triggered, this, run([info] { info->mnuPlotFlux_Click(); }));
        if (m_popList)
            connect(m_popList, &QMenu::aboutToShow, this,
                    [a] { a->setEnabled(static_cast<bool>(Info::fluxPlotOpener())); });
    }
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this,
            [this, info, run](QTreeWidgetItem *item) {
                if (!item)
                    return;
                info->selectRow(ListView1->indexOfTopLevelItem(item));
                run([info] { info->mnuListMoreInfo_Click(); })();
            });

    // The "Window" menu lists the watch and information windows each time it opens.
    if (QAction *windows = menuItem(QStringLiteral("mnuWindow"))) {
        if (QMenu *menu = windows->menu())
            connect(menu, &QMenu::aboutToShow, this, &FormMain::rebuildWindowMenu);
    }
    for (int i = 1; i <= 8; ++i) {
        if (QAction *a = menuItem(QStringLiteral("mnuObject%1").arg(i)))
            connect(a, &QAction::triggered, this, run([info, i] { info->ShowObjectWatch(i); }));
        if (QAction *a = menuItem(QStringLiteral("mnuInfo%1").arg(i)))
            connect(a, &QAction::triggered, this,
                    run([info, a] { info->BringHypeForward(a->data().toString()); }));
    }

    // Drops on the map, and the pop-up's caption box as their first drag source.
    Pic1->setAcceptDrops(true);
    Pic1->installEventFilter(new MapDrops(this, info));
    if (auto *caption = qobject_cast<QLineEdit *>(control(QStringLiteral("txtLBLSrcList")))) {
        caption->setDragEnabled(false);
        caption->installEventFilter(new CaptionDrag(this, caption, info));
    }
}

void FormMain::rebuildWindowMenu()
{
    const WindowInfoService::WindowMenuEntries entries = WindowInfoService::windowMenuEntries();
    auto fill = [this](const char *submenu, const char *prefix, const QStringList &names) {
        if (QAction *sub = menuItem(QString::fromLatin1(submenu)))
            sub->setEnabled(!names.isEmpty());
        for (int i = 0; i < 8; ++i) {
            QAction *a = menuItem(QString::fromLatin1(prefix) + QString::number(i + 1));
            if (!a)
                continue;
            const bool shown = i < names.size();
            a->setVisible(shown);
            if (shown) {
                QString caption = names[i];
                a->setText(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
                a->setData(names[i]);
            }
        }
    };
    fill("mnuObjectWatches", "mnuObject", entries.watches);
    fill("mnuInfoWindows", "mnuInfo", entries.infos);
}

} // namespace Horizel
