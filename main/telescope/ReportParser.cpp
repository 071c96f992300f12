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

qint16 ReportParser::shortValue(const QString &value)
{
    const double n = LeadingNumber(value);
    if (!std::isfinite(n))
        return 0;
    const double r = std::clamp(std::round(n), double(std::numeric_limits<qint16>::min()),
                                double(std::numeric_limits<qint16>::max()));
    return static_cast<qint16>(r);
}

void ReportParser::ROT_ParseLine(const QString &line)
{
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return;
    const QString key = line.left(colon).trimmed().toUpper();
    const QString value = line.mid(colon + 1);
    auto number = [&] {
        const double n = LeadingNumber(value);
        return std::isfinite(n) ? n : 0.0;
    };
    if (key == QLatin1String("MSG"))
        handleMessage(value.trimmed());
    else if (key == QLatin1String("TELESCOPENAME"))
        handleTelescopeName(value.trimmed());
    else if (key == QLatin1String("RA"))
        m_state.TelescopeRA = number();
    else if (key == QLatin1String("DEC"))
        m_state.TelescopeDec = number();
    else if (key == QLatin1String("AZIMUTH"))
        m_state.ReportedAZ = number();
    else if (key == QLatin1String("ELEVATION"))
        m_state.ReportedEL = number();
    else if (key == QLatin1String("NUMTASKS"))
        m_state.ControlPointNumTasks = shortValue(value);
    else if (key == QLatin1String("CURRENTTASKNUM"))
        m_state.CurrentTaskNum = shortValue(value);
    else if (key == QLatin1String("DRIVERID"))
        m_host.telescope().TelescopeDriverID = value.trimmed();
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
        m_host.ROT_Stat_Add(passwordRefused());
}

void ReportParser::handleMessage(const QString &text)
{
    if (text == QLatin1String("Log On Accepted."))
        m_state.TelescopeLoggedOn = true;
    m_host.ROT_Stat_Add(text);
    explainLogOnTimeout(text);
}

void ReportParser::handleTelescopeName(const QString &name)
{
    // A window without a telescope of its own takes the control point's.
    TelescopeSettings &t = m_host.telescope();
    if (t.TelescopeName.isEmpty())
        t.TelescopeName = name;
}

} // namespace Horizel
