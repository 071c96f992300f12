#include "window/WindowTaskEditor.h"

#include "window/FormMain.h"
#include "window/FormMainCore.h"
#include "window/OpenWindows.h"
#include "window/SkyServices.h"
#include "window/WindowTelescope.h"

#include "astrotext/NumberPicture.h"
#include "info/SourceList.h"
#include "platform/Prompter.h"
#include "telescope/AxisFields.h"
#include "telescope/editor/FormEditTask.h"
#include "text/CheckedNumber.h"
#include "text/NumberText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace Horizel {

namespace {

WindowTelescopeService *telescopeOf(QWidget *window)
{
    auto *main = qobject_cast<FormMain *>(window);
    return main ? dynamic_cast<WindowTelescopeService *>(&main->core().telescope()) : nullptr;
}

// The editor's view of the window: its object search, the program's source list and
// the positions the map keeps for the Sun, the Moon and Jupiter.
void connectEditor(TaskEditor &editor, FormMainCore &core)
{
    editor.findObject = [&core](const QString &name) {
        core.catalog().FindObject(name, true);
        QCoreApplication::processEvents();
    };
    editor.sourceList = [] {
        QVector<TaskEditor::Source> out;
        for (const Info::SourceListEntry &e : Info::SourceList())
            out.append({e.ShortName, e.RA, e.Dec});
        return out;
    };
    editor.bodyPosition = [&core](const QString &body, double &ra, double &dec) {
        auto *sky = dynamic_cast<SkyMapService *>(&core.map());
        if (!sky)
            return;
        const SkyMap::SkyLayerState &s = sky->skyLayers();
        if (body == QLatin1String("SUN")) {
            ra = s.TaskSunRA;
            dec = s.TaskSunDec;
        } else if (body == QLatin1String("MOON")) {
            ra = s.TaskMoonRA;
            dec = s.TaskMoonDec;
        } else {
            ra = s.TaskJupRA;
            dec = s.TaskJupDec;
        }
    };
    editor.handBack = handTaskBackByTag;
}

QWidget *windowOf(FormMainCore &core)
{
    return qobject_cast<QWidget *>(core.parent());
}

class MoveBoxFilter : public QObject
{
public:
    MoveBoxFilter(FormMain &window, WindowTelescopeService &service, bool azimuthBox,
                  QObject *parent)
        : QObject(parent), m_window(&window), m_service(service), m_azimuth(azimuthBox)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !m_window)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        // Enter is not typed into the box: it asks for the move.
        moveBoxEnter(m_window->core(), m_service, m_azimuth);
        return true;
    }

private:
    QPointer<FormMain> m_window;
    WindowTelescopeService &m_service;
    bool m_azimuth;
};

} // namespace

bool handTaskBackByTag(const QString &parentTag, const TaskList::Task &task,
                       std::optional<int> index, bool insert)
{
    QList<QWidget *> windows = OpenWindows::loaded();
    // A main window that was loaded but never shown is still loaded.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<FormMain *>(w) && !windows.contains(w) &&
            !w->property("Unloaded").toBool())
            windows.append(w);
    }
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        if (OpenWindows::tagOf(*it) != parentTag)
            continue;
        WindowTelescopeService *service = telescopeOf(*it);
        if (!service)
            return false;
        service->taskList().AddTaskToList(task, index, insert);
        return true;
    }
    return false;
}

TaskEditorOpener taskEditorOpener(FormMainCore &core)
{
    return [&core](const TaskList::Task &task, const TaskEditRequest &request) {
        TaskEditor editor;
        connectEditor(editor, core);
        TaskEditorOpening opening;
        opening.caption = request.caption;
        opening.telescopeLat = request.telescopeLat;
        opening.beamWidth = request.beamWidth;
        opening.parentTag = request.parentTag;
        opening.taskIndexNum = request.taskIndexNum;
        opening.doInsert = request.doInsert;
        return runTaskEditor(editor, task, opening, windowOf(core));
    };
}

void installTaskEditor(FormMainCore &core, WindowTelescopeService &service)
{
    service.openTaskEditor = taskEditorOpener(core);
    service.taskLink().editImmediateTask = [&core](TaskList::Task &task) {
        TaskEditor editor;
        connectEditor(editor, core);
        TaskEditorOpening opening;
        const double lat = core.state.telescope.TelescopeLatitude;
        opening.telescopeLat = lat >= -90.0 ? lat : core.views().Views[0].Latitude;
        opening.beamWidth = core.state.settings.EwBw;
        opening.parentTag = core.state.Tag;
        opening.focusOK = true;
        // The editor works on a copy; OK hands it back into slot 0, where `task` lives.
        const TaskList::Task copy = task;
        return runTaskEditor(editor, copy, opening, windowOf(core));
    };
}

void moveBoxEnter(FormMainCore &core, WindowTelescopeService &service, bool azimuthBox)
{
    FormMainControls &c = core.controls;
    if (service.socketConnected()) {
        if (service.linkState().TaskRunState != 0) {
            Platform::prompter().message(QStringLiteral("Stop Tasks Running before manual move."));
            return;
        }
        // A number past every double is no position: refused before the editor opens, with
        // the message the editor gives a position out of range.
        bool azTooLarge = false;
        bool altTooLarge = false;
        LeadingNumber(c.txtMoveToAZ, &azTooLarge);
        LeadingNumber(c.txtMoveToALT, &altTooLarge);
        if (azTooLarge || altTooLarge) {
            Platform::prompter().message(
                azTooLarge ? NumberFieldMessage(AxisFields::azimuth(u"AZ"), c.txtMoveToAZ)
                           : NumberFieldMessage(AxisFields::elevation(u"EL"), c.txtMoveToALT));
            return;
        }
        // An empty box keeps its axis where the control point was last told to point it;
        // with none told yet the move is refused, never sent to 0 (the horizon).
        const ClientState &link = service.linkState();
        const auto axis = [](const QString &box, double requested) -> std::optional<double> {
            if (!box.trimmed().isEmpty())
                return LeadingNumber(box);
            if (requested == ClientState::kNotReported)
                return std::nullopt;
            return requested;
        };
        const std::optional<double> azKept = axis(c.txtMoveToAZ, link.RequestedAZ);
        const std::optional<double> altKept = axis(c.txtMoveToALT, link.RequestedEL);
        if (!azKept || !altKept) {
            Platform::prompter().message(
                !azKept ? QStringLiteral("The azimuth to move to is not known: type it into "
                                         "the AZ box.")
                        : QStringLiteral("The elevation to move to is not known: type it into "
                                         "the EL box."));
            return;
        }
        service.ManualMovePending = true;
        const double az = *azKept;
        const double alt = *altKept;
        service.taskLink().ROT_RunImmediateTask(QStringLiteral("AZEL"), 0.0, 0.0,
                                                QStringLiteral("AZEL"), az, alt);
        QString &box = azimuthBox ? c.txtMoveToAZ : c.txtMoveToALT;
        box = NumberPicture::format(azimuthBox ? az : alt, QStringLiteral("#0.00"));
        service.ManualMovePending = false;
        service.UpdateDDE();
        core.touch();
        return;
    }
    // No control point: the value moves the beam marker of the map.
    MainSettings &s = core.state.settings;
    // An empty box names no position.
    if ((azimuthBox ? c.txtMoveToAZ : c.txtMoveToALT).trimmed().isEmpty())
        return;
    // Out of range, a number past every double included, nothing happens.
    bool tooLarge = false;
    if (azimuthBox) {
        const double az = LeadingNumber(c.txtMoveToAZ, &tooLarge);
        if (tooLarge || az < 0.0 || az >= 360.0)
            return;
        s.BeamAz = az;
    } else {
        const double alt = LeadingNumber(c.txtMoveToALT, &tooLarge);
        if (tooLarge || alt < 0.0 || alt > 90.0)
            return;
        s.BeamAlt = alt;
    }
    core.map().RefreshView();
}

void installMoveBoxes(FormMain &window, WindowTelescopeService &service)
{
    FormMainCore *core = &window.core();
    for (const bool azimuth : {true, false}) {
        auto *box = qobject_cast<QLineEdit *>(window.control(
            azimuth ? QStringLiteral("txtMoveToAZ") : QStringLiteral("txtMoveToALT")));
        if (!box)
            continue;
        // The window shows its controls again at every tick: what the user types lives there.
        QObject::connect(box, &QLineEdit::textEdited, box, [core, azimuth](const QString &text) {
            (azimuth ? core->controls.txtMoveToAZ : core->controls.txtMoveToALT) = text;
        });
        box->installEventFilter(new MoveBoxFilter(window, service, azimuth, box));
    }
}

} // namespace Horizel
