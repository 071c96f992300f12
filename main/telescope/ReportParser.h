#pragma once
// The connection state of a main window's control-point link, and the parser of the
// lines the control point sends. The parser here takes what the log-on and the initial
// status need: the log-on acceptance and the other "MSG:" texts, the telescope's name,
// its position, the driver's identity and the task counts. Further reports are added by
// deriving from it (ROT_ParseLine is the one entry point).
#include "text/CheckedNumber.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace Horizel {

class ClientHost;

// -999 in a reported value means: not reported yet.
struct ClientState
{
    static constexpr double kNotReported = -999.0;

    // The control point accepted the log-on, or no password is set.
    bool TelescopeLoggedOn = false;
    // The initial status after the log-on is complete.
    bool InitialDataReceived = false;
    // The control point's RA (hours) and Dec (degrees), and the position it reports.
    double TelescopeRA = 0.0;
    double TelescopeDec = 0.0;
    double ReportedAZ = 0.0;
    double ReportedEL = 0.0;
    // Where the control point was last told to point the antenna ("TAZ:", "TEL:"), -999
    // while it has named no position (it names none until the antenna has been placed or
    // read).
    double RequestedAZ = kNotReported;
    double RequestedEL = kNotReported;
    // The telescope's name and driver the control point reported last on this link: a
    // change means another telescope, whose position is not known yet.
    QString ReportedTelescopeName;
    QString ReportedDriverID;
    // The task the control point runs (-1 none) and how many it holds.
    qint16 CurrentTaskNum = 0;
    qint16 ControlPointNumTasks = 0;
    // The control point's clock (a date-time value, UT; remote telescopes only).
    double TelescopeTime = 0.0;
    // -2 waiting for the control point's answer, -1 immediate task running, 0 none,
    // 1 task list running.
    qint16 TaskRunState = 0;
    // Where the line being handled began in all the link has received (the bytes before
    // it); -1 for a line that did not come from the link.
    qint64 LineReadAt = -1;
    // LineReadAt of the last line that told the run state ("RUNNINGTASKS:" or "No Tasks
    // Running") and of the last task count ("NUMTASKS:"): a wait for an answer counts
    // only lines received after its command.
    qint64 RunStateReadAt = -1;
    qint64 NumTasksReadAt = -1;
    // A "TELESCOPENAME:" load the control point acts on (sent after the log-on) has not
    // been answered yet (by the telescope's name or a "Could not" message).
    bool LoadAnswerAwaited = false;
    // Command lines written to the control point over the client's life: what the control
    // point says between two of them is its own doing, not an answer to the client.
    qint64 LinesSent = 0;
};

class ReportParser
{
public:
    ReportParser(ClientHost &host, ClientState &state) : m_host(host), m_state(state) {}
    virtual ~ReportParser() = default;

    // One line from the control point, without its line end.
    virtual void ROT_ParseLine(const QString &line);

    // The text after the first colon (the whole line when it has none).
    static QString afterColon(const QString &line);
    // The status line that follows a log-on that timed out waiting for the password (the
    // client's own wait, or the control point's "Timed Out Waiting for Password!"): what
    // went wrong and where the password is set.
    static QString passwordRefused();
    // The log-on ended without the password being accepted (the client's own wait ran
    // out, or the control point gave up waiting): the password line goes where the user
    // looks for what went wrong.
    virtual void logOnRefused();

    // The ranges of the report words that carry numbers: a position or a site outside
    // them is no position the program can show or keep in a view.
    static constexpr NumberField kRA = RaHoursField(u"RA");
    static constexpr NumberField kDEC = DecDegreesField(u"DEC");
    // -999 is "not reported"; an antenna that turns past a full circle stays well inside.
    static constexpr NumberField kAZIMUTH{u"AZIMUTH", -999.0, 999.0};
    static constexpr NumberField kELEVATION{u"ELEVATION", -999.0, 999.0};
    static constexpr NumberField kLATITUDE = LatitudeField(u"LATITUDE");
    // Longitudes as a view holds them: west-positive degrees, either sign.
    static constexpr NumberField kLONGITUDE{u"LONGITUDE", -360.0, 360.0};
    static constexpr NumberField kEWBW{u"EWBW", 0.0, 360.0};
    static constexpr NumberField kNSBW{u"NSBW", 0.0, 360.0};
    // Task numbers and counts, as the task list holds them.
    static constexpr NumberField kCURRENTTASKNUM{u"CURRENTTASKNUM", -32768.0, 32767.0};
    static constexpr NumberField kNUMTASKS{u"NUMTASKS", 0.0, 32767.0};

protected:
    // The number of a report word within its field's range. A refused value changes
    // nothing: nullopt, and its message goes to the telescope's status list (once, until
    // another value is refused, so that a peer repeating it every second floods nothing).
    std::optional<double> checkedValue(const QString &value, const NumberField &field);
    // As checkedValue, taken to the nearest whole number (halves to even).
    std::optional<qint16> checkedShort(const QString &value, const NumberField &field);

    // "NUMTASKS:" with the control point's task count.
    void numTasks(const QString &value);
    // A "MSG:" line's text (trimmed).
    virtual void handleMessage(const QString &text);
    // "TELESCOPENAME:" with the control point's name (trimmed).
    virtual void handleTelescopeName(const QString &name);
    // After a message has been shown: the password line when the message is the control
    // point's end of a log-on that never got the password.
    void explainLogOnTimeout(const QString &text);

    ClientHost &m_host;
    ClientState &m_state;

private:
    QString m_lastRefusal;
};

} // namespace Horizel
