/*
 * Appends time-stamped entries to a text file whose name is fixed when logging starts. The file is
 * opened and closed again for each entry, so stopping only has to clear a flag.
 */
#include "control_point/ControlPointLog.h"

#include "astro/DateTimeValue.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>

namespace ControlPoint {

QString ControlPointLog::folder()
{
    const QString path = Platform::programPath(QStringLiteral("TelescopeLogs"));
    QDir().mkpath(path);
    return path;
}

QString ControlPointLog::stamp(double utDate)
{
    const DateTimeValue::Parts p = DateTimeValue::toParts(utDate);
    // Zero-padded to two digits a field: 7 March 2024, 09:05:02 gives "240307090502".
    return QStringLiteral("%1%2%3%4%5%6")
        .arg(p.year % 100, 2, 10, QLatin1Char('0'))
        .arg(p.month, 2, 10, QLatin1Char('0'))
        .arg(p.day, 2, 10, QLatin1Char('0'))
        .arg(p.hour, 2, 10, QLatin1Char('0'))
        .arg(p.minute, 2, 10, QLatin1Char('0'))
        .arg(p.second, 2, 10, QLatin1Char('0'));
}

// Called while logging is already on, it moves to a new name; within the same second the name is
// unchanged and entries continue in that file.
void ControlPointLog::start(double utNow)
{
    m_fileName = folder() + QLatin1Char('/') + stamp(utNow) + QStringLiteral(".log");
    m_on = true;
}

void ControlPointLog::add(const QString &text, double utNow) const
{
    if (!m_on)
        return;
    QFile file(m_fileName);
    if (!file.open(QIODevice::Append | QIODevice::WriteOnly))
        return;
    // One line per entry: a blank line between entries only doubles the file and hides
    // the entries a reader scrolls for.
    const QString entry = stamp(utNow) + QStringLiteral("  ") + text + QStringLiteral("\r\n");
    file.write(entry.toUtf8());
}

} // namespace ControlPoint
