// The task file commands of the task list: load and save a ".tsk" file on the shared
// task file format.
#include "telescope/TaskCommands.h"

#include "telescope/TaskFile.h"

#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "text/FileRoutines.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace Horizel {

QString TaskCommands::taskFolder()
{
    const QString folder = Platform::programPath(kTaskFolder);
    QDir().mkpath(folder);
    return folder;
}

QString TaskCommands::defaultFileName(const QString &objectName, const QString &folder)
{
    // Blanks become "_" and dots "x"; a path separator would name another folder, so it
    // becomes "_" as well.
    QString name = objectName.trimmed();
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    name.replace(QLatin1Char('.'), QLatin1Char('x'));
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    while (FileRoutines::FileExists(folder + QLatin1Char('/') + name + QStringLiteral(".tsk")))
        name += QLatin1Char('0');
    return name;
}

void TaskCommands::mnuSaveAutomationList_Click()
{
    if (m_tasks.last() <= 0) {
        message(QStringLiteral("No Tasks to save!"));
        return;
    }
    SaveTasks();
    if (m_host.listCanTakeFocus())
        m_host.focusList();
}

void TaskCommands::SaveTasks()
{
    const int last = m_tasks.last();
    if (last <= 0)
        return;
    const QString folder = taskFolder();
    const TaskList::Task *first = m_tasks.task(1);
    const QString proposed = defaultFileName(first ? first->ObjectName : QString(), folder);
    QString path =
        Platform::prompter().saveFileName(QStringLiteral("Save Observation Tasks"), folder,
                                          QStringLiteral("HL Task File (*.tsk)"), proposed);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".tsk");
    std::vector<Telescope::clsRotatorTask> list;
    list.reserve(static_cast<size_t>(last));
    for (int slot = 1; slot <= last; ++slot) {
        // A slot that was never filled is stored as a new task, so the numbering holds.
        const TaskList::Task *t = m_tasks.task(slot);
        list.push_back(t ? *t : Telescope::clsRotatorTask());
    }
    QString error;
    // Written whole or not at all: an earlier file of that name stays as it was.
    if (!Telescope::TaskFile::save(path, list, Telescope::TaskFile::Writer::MainProgram, &error))
        message(QStringLiteral("There was an error saving the task file:\r\n") + path +
                QStringLiteral("\r\n") + error);
}

void TaskCommands::mnuLoadAutomationList_Click()
{
    const QString folder = taskFolder();
    const QString path = Platform::prompter().openFileName(
        QStringLiteral("Load Task File"), folder, QStringLiteral("Telescope Task File (*.tsk)"));
    if (!path.isEmpty())
        LoadTaskFile(path);
    m_host.focusList();
}

bool TaskCommands::LoadTaskFile(const QString &path)
{
    // The file is read whole before anything changes: a damaged file loses nothing here
    // and leaves the control point's list and run alone.
    Telescope::TaskFile::ReadResult read = Telescope::TaskFile::read(path);
    if (!read.ok) {
        message(Telescope::TaskFile::loadErrorMessage(path, read.error));
        return false;
    }
    for (std::size_t i = 0; i < read.tasks.size(); ++i) {
        const QString why = Telescope::TaskFile::positionOutOfRange(read.tasks[i]);
        if (!why.isEmpty()) {
            message(Telescope::TaskFile::loadErrorMessage(
                path, QStringLiteral("Task %1: %2").arg(i + 1).arg(why)));
            return false;
        }
    }
    if (m_host.TelescopeConnected())
        m_link.Rot_StopTasks();
    m_tasks.ClearTasks();
    for (const Telescope::clsRotatorTask &task : read.tasks) {
        auto stored = std::make_shared<TaskList::Task>();
        Telescope::CopyTaskValues(task, *stored);
        m_tasks.Tasks.append(stored);
    }
    if (!read.textAfterLastTask)
        m_host.showList(true);
    UpdateTaskMenus();
    m_tasks.ReListTasks();
    m_link.ROT_UpdateTasksOnDriver();
    return true;
}

} // namespace Horizel
