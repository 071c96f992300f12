/*
 * Turns each line from the control point into a change of the link's state, a change of the
 * window's telescope settings or an entry in the status list. ROT_ParseLine splits the line and
 * chooses by its key; numbers must pass a range check before they are stored, while messages and
 * names go to handlers a derived class can override. State and host are references, so changes
 * show at once to whoever else holds them.
 */
#include "telescope/ReportParser.h"

#include "telescope/ControlPointClient.h"

#include "text/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Horizel {

QString ReportParser::afterColon(const QString &line)
{
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    return colon < 0 ? line : line.mid(colon + 1);
}

std::optional<double> ReportParser::checkedValue(const QString &value, const NumberField &field)
{
    QString why;
    const std::optional<double> v = ReadNumberField(value, field, &why);
    // m_lastRefusal is shared with checkedShort and an accepted value does not clear it: refusals
    // A, A, B, A show as A, B, A.
    if (!v && why != m_lastRefusal) {
        m_lastRefusal = why;
        m_host.ROT_Stat_Add(why);
    }
    return v;
}

std::optional<qint16> ReportParser::checkedShort(const QString &value, const NumberField &field)
{
    QString why;
    const std::optional<qint16> v = ReadWholeField<qint16>(value, field, &why);
    if (!v && why != m_lastRefusal) {
        m_lastRefusal = why;
        m_host.ROT_Stat_Add(why);
    }
    return v;
}

void ReportParser::ROT_ParseLine(const QString &line)
{
    // Only the first colon splits: "msg: Start 12:30" has the key "MSG" and keeps "12:30" whole. A
    // line without a colon is ignored.
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return;
    const QString key = line.left(colon).trimmed().toUpper();
    const QString value = line.mid(colon + 1);
    // A refused number leaves the last good value in place.
    const auto take = [&](const NumberField &field, double &into) {
        if (const auto v = checkedValue(value, field))
            into = *v;
    };
    if (key == QLatin1String("MSG"))
        handleMessage(value.trimmed());
    else if (key == QLatin1String("TELESCOPENAME"))
        handleTelescopeName(value.trimmed());
    else if (key == QLatin1String("RA"))
        take(kRA, m_state.TelescopeRA);
    else if (key == QLatin1String("DEC"))
        take(kDEC, m_state.TelescopeDec);
    else if (key == QLatin1String("AZIMUTH"))
        take(kAZIMUTH, m_state.ReportedAZ);
    else if (key == QLatin1String("ELEVATION"))
        take(kELEVATION, m_state.ReportedEL);
    else if (key == QLatin1String("NUMTASKS"))
        numTasks(value);
    else if (key == QLatin1String("CURRENTTASKNUM")) {
        if (const auto n = checkedShort(value, kCURRENTTASKNUM))
            m_state.CurrentTaskNum = *n;
    } else if (key == QLatin1String("DRIVERID"))
        m_host.telescope().TelescopeDriverID = value.trimmed();
}

void ReportParser::numTasks(const QString &value)
{
    // A count no task list can have is no answer to the question either.
    const auto n = checkedShort(value, kNUMTASKS);
    if (!n)
        return;
    m_state.ControlPointNumTasks = *n;
    // Stamped only with an accepted count, so a refused one cannot end a wait for the answer.
    m_state.NumTasksReadAt = m_state.LineReadAt;
}

QString ReportParser::passwordRefused()
{
    return QStringLiteral("The control point did not accept the password. Set its password in "
                          "the telescope definition (Telescope menu, Create/Edit  Telescope "
                          "Definition, Password).");
}

void ReportParser::explainLogOnTimeout(const QString &text)
{
    if (text.contains(QLatin1String("Timed Out Waiting for Password")))
        logOnRefused();
}

void ReportParser::logOnRefused()
{
    m_host.ROT_Stat_Add(passwordRefused());
}

void ReportParser::handleMessage(const QString &text)
{
    // The match is exact, full stop included.
    if (text == QLatin1String("Log On Accepted."))
        m_state.TelescopeLoggedOn = true;
    m_host.ROT_Stat_Add(text);
    // Comes after the message itself, so the explanation stands below it in the list.
    explainLogOnTimeout(text);
}

void ReportParser::handleTelescopeName(const QString &name)
{
    // A window without a telescope of its own takes the control point's.
    TelescopeSettings &t = m_host.telescope();
    // A name that is already set, such as one from a definition, is kept.
    if (t.TelescopeName.isEmpty())
        t.TelescopeName = name;
}

} // namespace Horizel
