// The main window's tracking and manual-move commands: "Track", "Stop Tracking" and
// "Place Beam" of the map's pop-up, "Track" and "Place Beam" of the dome's, "Track" and
// "Move Beam To" of the source list's, and the toolbar's stop button.
#include "window/FormMain.h"
#include "window/FormMainCore.h"
#include "window/WindowInfo.h"
#include "window/WindowTelescope.h"

#include <QAbstractButton>
#include <QAction>
#include <QTreeWidget>
#include <QVariant>

#include <exception>

namespace Horizel {

namespace {

WindowTelescopeService *trackingService(FormMainCore *core)
{
    return dynamic_cast<WindowTelescopeService *>(&core->telescope());
}

} // namespace

void FormMain::wireTracking()
{
    if (!trackingService(m_core))
        return;
    auto run = [this](void (WindowTelescopeService::*command)()) {
        return [this, command] {
            WindowTelescopeService *t = trackingService(m_core);
            if (!t)
                return;
            try {
                (t->*command)();
            } catch (const std::exception &e) {
                qWarning("Main window: a tracking command failed: %s", e.what());
            }
            m_core->touch();
        };
    };
    const std::pair<const char *, void (WindowTelescopeService::*)()> items[] = {
        {"mnuTrack", &WindowTelescopeService::mnuTrack_Click},
        {"mnuStopTracking", &WindowTelescopeService::StopTracking},
        {"mnuPlaceBeam", &WindowTelescopeService::mnuPlaceBeam_Click},
        {"mnuDomeTrack", &WindowTelescopeService::mnuDomeTrack_Click},
        {"mnuDomePlaceBeam", &WindowTelescopeService::mnuDomePlaceBeam_Click},
    };
    for (const auto &[name, command] : items) {
        if (QAction *a = menuItem(QString::fromLatin1(name))) {
            a->setEnabled(true);
            connect(a, &QAction::triggered, this, run(command));
        }
    }
    if (auto *stop = qobject_cast<QAbstractButton *>(control(QStringLiteral("cmdStopTracking")))) {
        stop->setEnabled(true);
        connect(stop, &QAbstractButton::clicked, this, run(&WindowTelescopeService::StopTracking));
    }

    // The source list's "Track" and "Move Beam To" act on the selected object.
    auto *info = dynamic_cast<WindowInfoService *>(&m_core->info());
    if (!info)
        return;
    info->placeBeam = run(&WindowTelescopeService::mnuPlaceBeam_Click);
    if (QAction *a = menuItem(QStringLiteral("mnuListMoveBeamTo")))
        a->setEnabled(true);
    if (QAction *a = menuItem(QStringLiteral("mnuListTrack"))) {
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, [this, info] {
            const auto entry = info->selectedEntry();
            if (!entry)
                return;
            info->LocateList();
            if (WindowTelescopeService *t = trackingService(m_core))
                t->TrackThisObject(*entry);
            m_core->touch();
        });
    }
}

void FormMain::applyTrackingControls()
{
    const WindowTelescopeService *t = trackingService(m_core);
    if (!t)
        return;
    // The running task's row is selected when the control point reports a new one; the
    // user's own selection stays until then.
    const int running = t->taskLinkState().selectedRow;
    if (LV->property("runningRow").toInt() != running) {
        LV->setProperty("runningRow", running);
        LV->clearSelection();
        if (running >= 1 && running <= LV->topLevelItemCount())
            LV->topLevelItem(running - 1)->setSelected(true);
    }
    const bool tracking = t->TrackingMenus;
    if (QAction *a = menuItem(QStringLiteral("mnuStopTracking")))
        a->setVisible(tracking);
    for (const char *name : {"mnuTrack", "mnuResetView", "mnuMoveToMeridian", "mnuCenterHere"}) {
        if (QAction *a = menuItem(QString::fromLatin1(name)))
            a->setVisible(!tracking);
    }
}

} // namespace Horizel
