/*
 * Turns each status message of the telescope client into a time-stamped list entry and, while
 * logging is on, into a line of the automation log. ROT_Stat_Add drives both, writing a date line
 * first when the day has changed, and AddtoAutomationLog does the file work. The menu handlers
 * clear the list, delete the file or flip the option.
 */
#include "telescope/StatusLog.h"

#include "platform/Cp1252.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"

#include <QFile>

namespace Horizel {

namespace {

const QString kApp = QStringLiteral("Horizel1");
const QString kSettings = QStringLiteral("Settings");

} // namespace

// Both references bind to the window's own variables, which must outlive this object; flipping
// KeepAlogs here changes the window's option too.
StatusLog::StatusLog(std::function<QDateTime()> utNow, std::function<QString()> dateFormat,
                     std::function<bool()> closing, bool &keepAlogs, QString &logFile)
    : KeepAlogs(keepAlogs), AutomationLogFile(logFile), m_utNow(std::move(utNow)),
      m_dateFormat(std::move(dateFormat)), m_closing(std::move(closing))
{
}

QString StatusLog::dateLine(const QDateTime &ut, const QString &pattern)
{
    // Qt reads day and year only in lower case, while MM already means the month: "DD/MM/YYYY"
    // becomes "dd/MM/yyyy", and 14 December 2024 gives "Date (DD/MM/YYYY) 14/12/2024".
    QString qtPattern = pattern;
    qtPattern.replace(QLatin1String("DD"), QLatin1String("dd"))
        .replace(QLatin1String("YYYY"), QLatin1String("yyyy"))
        .replace(QLatin1String("YY"), QLatin1String("yy"));
    return QStringLiteral("Date (") + pattern + QStringLiteral(") ") + ut.date().toString(qtPattern);
}

void StatusLog::ROT_Stat_Add(const QString &message)
{
    if (m_closing && m_closing())
        return;
    const QDateTime ut = m_utNow();
    // The remembered day starts at -1, which no date matches, so the first message gets a date
    // line.
    if (ut.date().day() != m_lastStatusDay) {
        QString pattern = m_dateFormat ? m_dateFormat() : QString();
        if (pattern != QLatin1String("DD/MM/YYYY"))
            pattern = QStringLiteral("MM/DD/YYYY");
        const QString line = dateLine(ut, pattern);
        m_entries.append(line);
        if (KeepAlogs)
            AddtoAutomationLog(line);
        m_lastStatusDay = ut.date().day();
    }
    m_entries.append(ut.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + message);
    // Trimming in blocks spares a removal on every later message: the 501st entry drops the oldest
    // 101 and leaves 400.
    if (m_entries.size() > kMaxEntries)
        m_entries.remove(0, m_entries.size() - kKeptEntries);
    if (KeepAlogs)
        AddtoAutomationLog(message);
}

bool StatusLog::AddtoAutomationLog(const QString &message)
{
    if (!KeepAlogs)
        return true;
    QFile file(AutomationLogFile);
    QString why;
    if (AutomationLogFile.isEmpty()) {
        why = QStringLiteral("No log file is named.");
    } else if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        why = file.errorString();
    } else {
        const QString line = m_utNow().toString(QStringLiteral("yyMMdd_HHmmss")) +
                             QStringLiteral("   ") + message + QStringLiteral("\r\n");
        const QByteArray bytes = Platform::Cp1252::encode(line);
        // The error text is fetched before close(), which resets it; an empty `why` means success
        // below.
        if (file.write(bytes) != bytes.size() || !file.flush())
            why = file.errorString();
        file.close();
    }
    if (why.isEmpty())
        return true;
    Platform::prompter().message(QStringLiteral("There was a error saving the automation log:\r\n") +
                                 AutomationLogFile + why);
    return false;
}

void StatusLog::mnuClearTelescopeMessages_Click()
{
    m_entries.clear();
}

void StatusLog::mnuEraseLogFile_Click()
{
    // Logging can go on after this, as the next append creates the file again.
    if (!AutomationLogFile.isEmpty())
        QFile::remove(AutomationLogFile);
}

void StatusLog::mnuKeepAlogs_Click()
{
    KeepAlogs = !KeepAlogs;
    Platform::SaveSetting(kApp, kSettings, QStringLiteral("KeepAlogs"),
                          KeepAlogs ? QStringLiteral("True") : QStringLiteral("False"));
}

} // namespace Horizel
