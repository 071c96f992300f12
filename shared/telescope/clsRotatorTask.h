#pragma once
// One telescope task: what to point at, when to start and stop, and how to run the
// strip-chart program during it. Both programs keep their tasks in an array whose
// element 0 is the immediate task and 1..n the list; the main program composes, saves
// and sends them, the control point stores, saves and runs them.
//
// A plain property record. A new task holds the zero values: empty texts, 0 in every
// number (so Pnum is 0, the code of Mercury, until its creator sets it), the date-time 0
// (30 December 1899 00:00), false in every flag and Empty in every TaskValue. The
// creators set their own defaults.
//
// Share a task by holding a reference to one object (std::shared_ptr); a copy of the
// object is a separate task. Copies between tasks are made by the owners of the arrays.
//
// Vocabulary of the text properties (upper case; the control point's runner gives them
// their meaning):
//   TaskType:  "AZEL", "RADEC", "DRIFT", "DRIFT LOWER CUL", "TRACK", "MAP", "PARK",
//              "UNPARK", "CALIBRATE", "LOOP", "END" (the control point also "NO MOVE")
//   StartType: "UT", "LOCAL", "TRANSIT-", "IMMEDIATE", "DELAY" (also "NTRANSIT-")
//   StopType:  "DURATION", "UT", "LOCAL", "TRANSIT+", "IMMEDIATE" (also "NTRANSIT+")
// Start and stop values are time texts "HH:nn:ss"; an immediate start carries "00:00:00".
#include "telescope/TaskValue.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace Telescope {

class clsRotatorTask
{
public:
    // "RADEC" for a fixed RA/Dec, a planet, Sun or Moon name ("JUPITER", "SUN" ...), a
    // catalogue name, "AZEL" for a manual AZ/EL move, empty for a LOOP task.
    QString ObjectName;
    // Map task: elevation and azimuth speeds; stored and copied.
    TaskValue ELspeed;
    TaskValue AZspeed;
    // Map task: the limits of the mapped area, degrees.
    double MaxMapEL = 0.0;
    double MinMapEL = 0.0;
    double MaxMapAZ = 0.0;
    double MinMapAz = 0.0;
    // Carried with the task and copied; nothing sets them from input.
    TaskValue UpdateValue;
    TaskValue UpdateMethod;
    // The strip-chart program: publish the chart, run in server mode (false: stand-alone),
    // its profile file (".tmf"), administration password, port and address, and whether
    // this task runs it at all.
    bool TrendmillPublish = false;
    bool TrendmillIsServer = false;
    QString TrendmillProfile;
    QString TrendmillPW;
    qint32 TrendmillPort = 0;
    QString TrendmillIP;
    bool UseTrendmill = false;
    // When the observation is not possible at once, go on to the next task.
    bool NoWait = false;
    // Azimuth and elevation in degrees, declination in degrees, right ascension in hours.
    double AZ = 0.0;
    double EL = 0.0;
    double dec = 0.0;
    double ra = 0.0;
    // Planet code: 0..7 Mercury..Pluto, 10 Sun, 11 Moon, -1 none (a fixed RA/Dec).
    qint16 Pnum = 0;
    // Stop and start moments of the current run, UT date-time values; set by the
    // control point when it prepares the task.
    double StopTime = 0.0;
    double StartTime = 0.0;
    // The stop value, a time text read by the stop type. May hold an object reference.
    TaskValue StopVal;
    QString StopType;
    QString StartType;
    // The runner has begun, and has finished, the task.
    bool Started = false;
    bool TaskComplete = false;
    QString TaskType;
    // Stop the chart when the task ends.
    bool TrendmillStop = false;

    // The start value, a time text read by the start type. Unlike the stop value it never
    // holds an object reference: a reference given to it is ignored and the value stays.
    const TaskValue &StartVal() const { return m_StartVal; }
    void setStartVal(const TaskValue &value);

    // The strip-chart data channels that receive the RA, the declination, the elevation
    // and the azimuth: 0 off, 1..8 a channel. A channel never set is Empty, which counts as
    // 0 (off). A value is stored only when it is Empty or a whole number from 0 to 8 (a
    // number, or a text that holds just such a number, stored as the number); anything
    // else (9, -1, 2.5, "x", an object reference) is ignored and the channel keeps what it
    // held. The getters return the stored value unchanged.
    const TaskValue &TrendmillRAChannel() const { return m_TrendmillRAChannel; }
    const TaskValue &TrendmillDECChannel() const { return m_TrendmillDECChannel; }
    const TaskValue &TrendmillELChannel() const { return m_TrendmillELChannel; }
    const TaskValue &TrendmillAZChannel() const { return m_TrendmillAZChannel; }
    void setTrendmillRAChannel(const TaskValue &value);
    void setTrendmillDECChannel(const TaskValue &value);
    void setTrendmillELChannel(const TaskValue &value);
    void setTrendmillAZChannel(const TaskValue &value);

    // The channel `value` would be stored as, or nullopt when a channel refuses it.
    static std::optional<TaskValue> acceptedChannel(const TaskValue &value);

private:
    TaskValue m_StartVal;
    TaskValue m_TrendmillRAChannel;
    TaskValue m_TrendmillDECChannel;
    TaskValue m_TrendmillELChannel;
    TaskValue m_TrendmillAZChannel;
};

// Copies every property of `from` into `to` except the run flags Started and
// TaskComplete, which belong to the task being run: what moves with a task when a list
// is edited, a task handed back by the editor or a task copied between array elements.
void CopyTaskValues(const clsRotatorTask &from, clsRotatorTask &to);

} // namespace Telescope
