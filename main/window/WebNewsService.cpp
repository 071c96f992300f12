/*
 * Runs the news check for one main window: it ties the check's hooks to the window's core and
 * passes the running version along, mode 0 counting as automatic.
 */
#include "window/WebNewsService.h"

#include "window/FormMainCore.h"

#include "web/News.h"

#include <QGuiApplication>

namespace Horizel {

void WebNewsService::CheckForNews(int mode)
{
    Web::NewsHooks hooks;
    hooks.web.abortRequested = &m_core.state.AbortRequested;
    hooks.web.guard = &m_core;
    FormMainCore *core = &m_core;
    hooks.web.setStatus = [core](const QString &text) {
        core->controls.LBLStatus = text;
        core->touch();
    };
    // Override cursors form a stack, so each busy(true) needs its own busy(false).
    hooks.web.setBusyPointer = [](bool busy) {
        if (busy)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    };
    hooks.running =
        Web::ProgramVersion{HORIZEL_VERSION_MAJOR, HORIZEL_VERSION_MINOR, HORIZEL_VERSION_PATCH};
    Web::CheckForNews(mode == 0 ? Web::NewsMode::Automatic : Web::NewsMode::Asked, hooks);
}

} // namespace Horizel
