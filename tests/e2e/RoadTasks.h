#pragma once
// Tasks as the main window words them on the telescope road, for tests that play the window
// with a bare client.
#include "telescope/TaskRecord.h"
#include "telescope/clsRotatorTask.h"

#include <QString>

namespace Road {

// The immediate task of `type` the main window sends for a manual move or a park: to
// (az, el), or to the fixed object (ra, dec). It ends once it has completed.
inline QString immediateTask(const QString &type, double az, double el, double ra = 0,
                             double dec = 0)
{
    Telescope::clsRotatorTask t;
    t.TaskType = type;
    t.StartType = QStringLiteral("IMMEDIATE");
    t.setStartVal(Telescope::TaskValue(QStringLiteral("00:00:00")));
    t.StopType = QStringLiteral("IMMEDIATE");
    t.StopVal = Telescope::TaskValue(QStringLiteral("00:01:00"));
    t.Pnum = -1;
    t.AZ = az;
    t.EL = el;
    t.ra = ra;
    t.dec = dec;
    t.NoWait = true;
    t.ObjectName = type;
    return Telescope::TaskRecord::format(QStringLiteral("ADDTASK:"), 0, t);
}

// The immediate AZEL task of the main window's move boxes.
inline QString immediateAzel(double az, double el)
{
    return immediateTask(QStringLiteral("AZEL"), az, el);
}

} // namespace Road
