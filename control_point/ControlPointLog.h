#pragma once
// The control-point log: TelescopeLogs/<YYMMDDHHnnss>.log, named after the UT moment
// logging began. Each entry is one line: the UT stamp "YYMMDDHHnnss", two blanks, the
// text and CR LF. Written only while logging is on; a failure to write loses
// the entry silently, so logging can never stop the control point.
#include <QString>

namespace ControlPoint {

class ControlPointLog
{
public:
    // The log folder: the program folder's "TelescopeLogs" (created when missing).
    static QString folder();
    // "YYMMDDHHnnss" of a UT date-time value.
    static QString stamp(double utDate);

    bool isOn() const { return m_on; }
    QString fileName() const { return m_fileName; }
    // Switches logging on with a new file named after `utNow`, or off.
    void start(double utNow);
    void stop() { m_on = false; }
    // Appends one entry stamped `utNow` (Add2Log).
    void add(const QString &text, double utNow) const;

private:
    bool m_on = false;
    QString m_fileName;
};

} // namespace ControlPoint
