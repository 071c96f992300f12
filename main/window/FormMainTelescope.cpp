// The main window's widgets for the telescope client: the Telescope menu's connection
// items, the panel's pop-up menu, the running-task number's details and tool tip, and
// the task list view, status list and position colours shown from the client's state.
#include "window/FormMain.h"
#include "window/FormMainCore.h"
#include "window/WindowTaskEditor.h"
#include "window/WindowTelescope.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>

namespace Horizel {

namespace {

WindowTelescopeService *service(FormMainCore *core)
{
    return dynamic_cast<WindowTelescopeService *>(&core->telescope());
}

// Double-click and tool tip of the running-task number.
class TaskNumberFilter : public QObject
{
public:
    TaskNumberFilter(FormMainCore *core, QObject *parent) : QObject(parent), m_core(core) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        WindowTelescopeService *s = service(m_core);
        auto *label = qobject_cast<QLabel *>(watched);
        if (!s || !label)
            return false;
        if (event->type() == QEvent::MouseButtonDblClick) {
            s->LBLTasknum_DblClick();
            return true;
        }
        if (event->type() == QEvent::ToolTip || event->type() == QEvent::MouseMove)
            label->setToolTip(s->LBLTasknumToolTip());
        return false;
    }

private:
    FormMainCore *m_core;
};

QString colourSheet(const QColor &back, const QColor &fore)
{
    return QStringLiteral("background-color: %1; color: %2; border: 1px solid gray;")
        .arg(back.name(), fore.name());
}

// A style sheet set again restyles its widget again: only a changed one is set.
void setColourSheet(QWidget *w, const QColor &back, const QColor &fore)
{
    const QString sheet = colourSheet(back, fore);
    if (w->styleSheet() != sheet)
        w->setStyleSheet(sheet);
}

} // namespace

void FormMain::wireTelescope(QMenu *telescopeMenu)
{
    WindowTelescopeService *s = service(m_core);
    if (!s)
        return;
    connect(menuItem(QStringLiteral("mnuConnectToScope")), &QAction::triggered, this,
            [this] {
                if (auto *t = service(m_core))
                    t->mnuConnectToScope_Click();
            });
    connect(menuItem(QStringLiteral("mnuDisconnectFromScope")), &QAction::triggered, this,
            [this] {
                if (auto *t = service(m_core))
                    t->mnuDisconnectFromScope_Click();
            });
    const struct
    {
        const char *name;
        const char *caption;
        void (WindowTelescopeService::*command)();
    } items[] = {
        {"mnuConnectToScopeOnStartUp", "Connect to Telescope on Start Up",
         &WindowTelescopeService::mnuConnectToScopeOnStartUp_Click},
        {"mnuStopTasksOnDisconnect", "Stop Tasks on Disconnect",
         &WindowTelescopeService::mnuStopTasksOnDisconnect_Click},
        {"mnuLocalIP", "Local &IP ", &WindowTelescopeService::mnuLocalIP_Click},
        {"mnuKeepAlogs", "&Keep Automation Logs", &WindowTelescopeService::mnuKeepAlogs_Click},
    };
    telescopeMenu->addSeparator();
    for (const auto &item : items) {
        QAction *a = addItem(telescopeMenu, item.name, QString::fromLatin1(item.caption), true);
        a->setCheckable(QByteArray(item.name) != "mnuLocalIP");
        const auto command = item.command;
        connect(a, &QAction::triggered, this, [this, command] {
            if (auto *t = service(m_core))
                (t->*command)();
        });
    }

    // The panel's pop-up menu, on the right button.
    auto *pop = new QMenu(this);
    pop->setObjectName(QStringLiteral("mnuPopRotFrame"));
    connect(addItem(pop, "mnuClearTelescopeMessages", QStringLiteral("Clear Telescope Messages"),
                    true),
            &QAction::triggered, this, [this] {
                if (auto *t = service(m_core))
                    t->mnuClearTelescopeMessages_Click();
            });
    connect(addItem(pop, "mnuEraseLogFile", QStringLiteral("Erase this Log file."), true),
            &QAction::triggered, this, [this] {
                if (auto *t = service(m_core))
                    t->mnuEraseLogFile_Click();
            });
    FrameRot->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FrameRot, &QWidget::customContextMenuRequested, this,
            [this, pop](const QPoint &at) { pop->popup(FrameRot->mapToGlobal(at)); });

    if (auto *taskNum = qobject_cast<QLabel *>(m_controls.value(QStringLiteral("LBLtaskNum")))) {
        taskNum->setAlignment(Qt::AlignCenter);
        QFont f(QStringLiteral("Arial Black"));
        f.setBold(true);
        f.setItalic(true);
        taskNum->setFont(f);
        taskNum->setMouseTracking(true);
        taskNum->installEventFilter(new TaskNumberFilter(m_core, taskNum));
    }
    const std::pair<const char *, const char *> tips[] = {
        {"cboRotStat", "Telescope status information displayed here."},
        {"cmdHideTaskList", "Show / Hide the telescope task list."},
        {"txtMoveToALT", "ALT (Elevation) that is requested."},
        {"txtMoveToAZ", "Azimuth that is requested."},
        {"LBLAntALT", "ALT (Elevation) read from telescope driver."},
        {"LBLAntAz", "Azimuth read from telescope driver."},
        {"LV", "Right click index number on left for additional menu."},
    };
    for (const auto &[name, tip] : tips) {
        if (QWidget *w = m_controls.value(QString::fromLatin1(name)))
            w->setToolTip(QString::fromLatin1(tip));
    }
    // The captions over the requested and reported boxes, in a small font that fits
    // their row.
    const std::pair<const char *, const char *> captions[] = {
        {"lblDesiredANT", "   EL             AZ   "},
        {"LBLAnt", "   EL            AZ   "},
    };
    for (const auto &[name, text] : captions) {
        if (auto *l = qobject_cast<QLabel *>(m_controls.value(QString::fromLatin1(name)))) {
            QFont small = l->font();
            small.setPointSizeF(6.75);
            l->setFont(small);
            l->setText(QString::fromLatin1(text));
        }
    }
    LV->setHeaderHidden(false);
    LV->setColumnCount(static_cast<int>(TaskList::columnCaptions().size()));
    LV->setHeaderLabels(TaskList::columnCaptions());
    installTaskEditor(*m_core, *s);
    installMoveBoxes(*this, *s);
}

void FormMain::wireTaskRun()
{
    QAction *run = menuItem(QStringLiteral("mnuRunAutomation"));
    WindowTelescopeService *s = service(m_core);
    if (!run || !s)
        return;
    s->taskLink().focusList = [this] { LV->setFocus(); };
    connect(run, &QAction::triggered, this, [this] {
        if (auto *t = service(m_core))
            t->taskLink().mnuRunAutomation_Click();
    });
}

void FormMain::applyTelescopeControls()
{
    WindowTelescopeService *s = service(m_core);
    if (!s)
        return;
    const OptionChecks &k = m_core->options().checks;
    const std::pair<const char *, bool> checks[] = {
        {"mnuConnectToScopeOnStartUp", k.mnuConnectToScopeOnStartUp},
        {"mnuStopTasksOnDisconnect", k.mnuStopTasksOnDisconnect},
        {"mnuKeepAlogs", k.mnuKeepAlogs},
    };
    for (const auto &[name, checked] : checks) {
        if (QAction *a = menuItem(QString::fromLatin1(name)))
            a->setChecked(checked);
    }
    // The run item starts and stops the list as the reports and its own command left it.
    if (QAction *a = menuItem(QStringLiteral("mnuRunAutomation"))) {
        const RunItems &run = s->taskLink().runItems();
        a->setText(run.runAutomationCaption);
        a->setEnabled(run.runAutomationEnabled);
    }

    // The task list view: rebuilt only when its rows changed.
    const QList<QStringList> &rows = s->taskList().rows();
    bool same = LV->topLevelItemCount() == rows.size();
    for (int i = 0; same && i < rows.size(); ++i) {
        const QTreeWidgetItem *item = LV->topLevelItem(i);
        for (int c = 0; same && c < rows.at(i).size(); ++c)
            same = item->text(c) == rows.at(i).at(c);
    }
    if (!same) {
        LV->clear();
        for (const QStringList &cells : rows)
            LV->addTopLevelItem(new QTreeWidgetItem(cells));
        // Every cell shows its whole text (an object's name, the sign of a declination):
        // each column is as wide as its widest text or its caption.
        for (int c = 0; c < LV->columnCount(); ++c)
            LV->resizeColumnToContents(c);
    }
    QPalette p = LV->palette();
    p.setColor(QPalette::Base, s->taskList().rowsGreen() ? QColor(0, 255, 0) : QColor(Qt::white));
    LV->setPalette(p);

    const TelescopePanelState &panel = s->panel();
    if (auto *taskNum = qobject_cast<QLabel *>(m_controls.value(QStringLiteral("LBLtaskNum")))) {
        taskNum->setText(panel.LBLTasknum);
        QColor back = Qt::black;
        if (panel.LBLTasknumColour == TelescopePanelState::TaskColour::Green)
            back = QColor(0, 255, 0);
        else if (panel.LBLTasknumColour == TelescopePanelState::TaskColour::Yellow)
            back = QColor(255, 255, 0);
        setColourSheet(taskNum, back, back == Qt::black ? Qt::white : Qt::black);
    }
    if (auto *rotStat = qobject_cast<QLabel *>(m_controls.value(QStringLiteral("LBLRotStat")))) {
        const RunItems &items = s->taskLink().runItems();
        if (!items.LBLRotStat.isEmpty())
            rotStat->setText(items.LBLRotStat);
        rotStat->setToolTip(items.LBLRotStatTip);
        setColourSheet(rotStat, Qt::black, QColor(255, 255, 192));
    }
    if (QWidget *w = m_controls.value(QStringLiteral("LBLAntALT")))
        setColourSheet(w, panel.LBLAntALTBack, panel.LBLAntALTFore);
    if (QWidget *w = m_controls.value(QStringLiteral("LBLAntAz")))
        setColourSheet(w, panel.LBLAntAzBack, panel.LBLAntAzFore);
}

} // namespace Horizel
