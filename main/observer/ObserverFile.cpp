#include "observer/ObserverFile.h"

#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"

namespace ObserverFile {

namespace {

// An observer file is a handful of short lines; anything bigger is not one.
constexpr qint64 kMaxFileBytes = 1024 * 1024;

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Steps over one line end (CR LF, CR or LF) at `pos`, if there is one.
qsizetype skipLineEnd(const QString &text, qsizetype pos)
{
    if (pos < text.size() && text.at(pos) == QLatin1Char('\r'))
        ++pos;
    if (pos < text.size() && text.at(pos) == QLatin1Char('\n'))
        ++pos;
    return pos;
}

QString cleanValue(QString value)
{
    value.replace(QLatin1Char('"'), QLatin1Char('\''));
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

} // namespace

QStringList parseValues(const QString &text, int maxValues)
{
    QStringList values;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n && values.size() < maxValues) {
        while (pos < n && (text.at(pos) == QLatin1Char(' ') || text.at(pos) == QLatin1Char('\t')))
            ++pos;
        QString value;
        if (pos < n && text.at(pos) == QLatin1Char('"')) {
            const qsizetype close = text.indexOf(QLatin1Char('"'), pos + 1);
            const qsizetype end = close < 0 ? n : close;
            value = text.mid(pos + 1, end - pos - 1);
            pos = close < 0 ? n : close + 1;
            while (pos < n && text.at(pos) != QLatin1Char(',') && !isLineEnd(text.at(pos)))
                ++pos;
        } else {
            const qsizetype start = pos;
            while (pos < n && text.at(pos) != QLatin1Char(',') && !isLineEnd(text.at(pos)))
                ++pos;
            value = text.mid(start, pos - start).trimmed();
        }
        if (pos < n && text.at(pos) == QLatin1Char(','))
            ++pos;
        else
            pos = skipLineEnd(text, pos);
        values.append(value);
    }
    return values;
}

bool readValues(const QString &path, QStringList *values, QString *error)
{
    values->clear();
    QByteArray bytes;
    QString why;
    if (!Platform::readWholeFile(path, &bytes, &why, kMaxFileBytes)) {
        if (error)
            *error = why;
        return false;
    }
    *values = parseValues(Platform::Cp1252::decode(bytes));
    if (values->size() < kRequiredValues) {
        if (error)
            *error = QStringLiteral("Input past end of file");
        return false;
    }
    return true;
}

QByteArray fileBytes(const std::array<QString, kValueCount> &values)
{
    QString text;
    for (const QString &v : values)
        text += QLatin1Char('"') + cleanValue(v) + QStringLiteral("\"\r\n");
    return Platform::Cp1252::encode(text);
}

bool writeValues(const QString &path, const std::array<QString, kValueCount> &values,
                 QString *error)
{
    return Platform::writeFileAtomically(path, fileBytes(values), error);
}

} // namespace ObserverFile
