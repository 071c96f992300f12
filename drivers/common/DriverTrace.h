#pragma once
// A driver's trace of the texts it exchanges with its device: a plain text file in the
// folder DriverLogs of the program folder, created anew at each connect that names one,
// one entry per write (the entry, then CR LF), in the code page of the driver's texts,
// without time stamps. Written straight through, so a crash leaves every entry made.
#include <QDateTime>
#include <QFile>
#include <QString>

namespace DriverCommon {

class DriverTrace
{
public:
    // The name with every "[DATE]" replaced by the twelve digits YYMMDDHHMMSS of `now`.
    static QString expandDate(const QString &name, const QDateTime &now);

    // Closes a trace that is open, then creates DriverLogs (when missing) and the file
    // `name` (its "[DATE]" expanded) in it, replacing an older file of that name. The
    // name comes from a connection string, so it must be a plain file name: a name with
    // a folder part, "." or ".." is refused. False, with `error`, when refused or when the
    // folder or file cannot be created.
    bool open(const QString &name, QString *error = nullptr,
              const QDateTime &now = QDateTime::currentDateTime());
    bool isOpen() const { return m_file.isOpen(); }
    // Writes the entry and CR LF. False when nothing is open or the write failed.
    bool write(const QString &entry);
    void close();
    QString filePath() const { return m_file.fileName(); }

private:
    QFile m_file;
};

} // namespace DriverCommon
