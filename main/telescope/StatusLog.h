#pragma once
// The telescope status list of one main window (the drop-down list cboRotStat) and its
// automation log file (".alg" in TelescopeLogs). Every status line of the telescope
// client goes through ROT_Stat_Add: a time-stamped line in the list, preceded by a date
// line when the UT day changed, and, while "&Keep Automation Logs" is on, the same
// message appended to the log.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace Horizel {

class StatusLog
{
public:
    // The list holds at most this many entries; past it the oldest go down to kKept.
    static constexpr qsizetype kMaxEntries = 500;
    static constexpr qsizetype kKeptEntries = 400;

    // `utNow` gives the current UT; `dateFormat` the window's date pattern ("MM/DD/YYYY"
    // or "DD/MM/YYYY"); `closing` whether the window is being unloaded. `keepAlogs` and
    // `logFile` are the window's option "KeepAlogs" and the full path of its log file.
    StatusLog(std::function<QDateTime()> utNow, std::function<QString()> dateFormat,
              std::function<bool()> closing, bool &keepAlogs, QString &logFile);

    bool &KeepAlogs;
    QString &AutomationLogFile;

    // Adds a status line (and logs it while KeepAlogs is set).
    void ROT_Stat_Add(const QString &message);
    // Appends "YYMMDD_HHnnSS", three blanks and the message to the log (KeepAlogs only).
    // A failure is shown in a message box; false then.
    bool AddtoAutomationLog(const QString &message);

    // "Clear Telescope Messages": empties the list; the remembered day stays.
    void mnuClearTelescopeMessages_Click();
    // "Erase this Log file.": deletes the log file; nothing is ever reported.
    void mnuEraseLogFile_Click();
    // "&Keep Automation Logs": inverts the option and saves it.
    void mnuKeepAlogs_Click();

    const QStringList &entries() const { return m_entries; }
    // The entry shown in the closed list (the newest); -1 for none.
    int selected() const { return m_entries.isEmpty() ? -1 : static_cast<int>(m_entries.size()) - 1; }

    // The date line for `ut` in `pattern`: "Date (MM/DD/YYYY) 12/14/2024".
    static QString dateLine(const QDateTime &ut, const QString &pattern);

private:
    std::function<QDateTime()> m_utNow;
    std::function<QString()> m_dateFormat;
    std::function<bool()> m_closing;
    QStringList m_entries;
    int m_lastStatusDay = -1;
};

} // namespace Horizel
