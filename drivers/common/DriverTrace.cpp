/*
 * Keeps a text file of a driver's exchanges with its device. Opening ends an earlier trace,
 * expands the date mark, checks the resulting name, then makes the folder and the file. Writing
 * encodes one entry, adds the line end and compares byte counts, so a partial write counts as a
 * failure.
 */
#include "drivers/common/DriverTrace.h"

#include "platform/Cp1252.h"
#include "platform/ProgramFolder.h"

#include <QDir>

namespace DriverCommon {

QString DriverTrace::expandDate(const QString &name, const QDateTime &now)
{
    QString out = name;
    // In this format MM is the month and mm the minute; swapping their case would mix them up.
    out.replace(QLatin1String("[DATE]"), now.toString(QStringLiteral("yyMMddHHmmss")));
    return out;
}

bool DriverTrace::open(const QString &name, QString *error, const QDateTime &now)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // Done before the name is checked, so a refused name leaves no trace open and later writes
    // return false.
    close();
    const QString fileName = expandDate(name, now);
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..") ||
        fileName.contains(u'/') || fileName.contains(u'\\') || fileName.contains(QChar(0))) {
        return fail(
            QStringLiteral("The trace file name \"%1\" is not a plain file name.").arg(name));
    }
    const QString folder = Platform::programPath(QStringLiteral("DriverLogs"));
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("The folder %1 cannot be created.").arg(folder));
    m_file.setFileName(folder + u'/' + fileName);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return fail(QStringLiteral("The trace file %1 cannot be created: %2")
                        .arg(m_file.fileName(), m_file.errorString()));
    return true;
}

bool DriverTrace::write(const QString &entry)
{
    if (!m_file.isOpen())
        return false;
    const QByteArray bytes = Platform::Cp1252::encode(entry) + "\r\n";
    return m_file.write(bytes) == bytes.size();
}

void DriverTrace::close()
{
    if (m_file.isOpen())
        m_file.close();
}

} // namespace DriverCommon
