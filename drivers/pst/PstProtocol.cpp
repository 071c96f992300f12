/*
 * Builds the request lines and splits received text into one answer per axis. No state is kept
 * between calls, so a line cut across two calls is not joined.
 */
#include "drivers/pst/PstProtocol.h"

#include "astrotext/NumberPicture.h"

#include <QRegularExpression>
#include <QStringList>

namespace PstProtocol {

QByteArray gotoAZ(double azimuthDeg)
{
    return "GA:" + NumberPicture::format(azimuthDeg, QStringLiteral("000.00")).toLatin1() + '\r';
}

QByteArray gotoEL(double elevationDeg)
{
    return "GE:" + NumberPicture::format(elevationDeg, QStringLiteral("00.00")).toLatin1() + '\r';
}

QByteArray stop()
{
    return QByteArrayLiteral("AR:0\r");
}

QByteArray readAZ()
{
    return QByteArrayLiteral("RA:\r");
}

QByteArray readEL()
{
    return QByteArrayLiteral("RE:\r");
}

QString repairLeadingZero(const QString &text)
{
    if (text.indexOf(u'.') == 3)
        return text.left(3) + u'0' + text.mid(3);
    return text;
}

namespace {

std::optional<QString> valueAfter(const QString &line, const QString &key)
{
    const qsizetype at = line.indexOf(key);
    if (at < 0)
        return std::nullopt;
    const qsizetype start = at + key.size();
    qsizetype end = line.size();
    // The value ends at the nearest key behind it: "AZ:10EL:20" gives "10" for AZ and "20" for EL.
    for (const char *other : {"AZ:", "EL:"}) {
        const qsizetype next = line.indexOf(QLatin1String(other), start);
        if (next >= 0 && next < end)
            end = next;
    }
    return line.mid(start, end - start).trimmed();
}

} // namespace

Replies parseReplies(const QString &text)
{
    Replies r;
    QStringList lines = text.split(u'\r');
    // split yields at least one element, so this holds for empty text too; "AZ:10\r" gives "AZ:10"
    // and "", and the "" goes.
    lines.removeLast(); // what follows the last CR is no complete reply
    for (const QString &line : lines) {
        auto az = valueAfter(line, QStringLiteral("AZ:"));
        auto el = valueAfter(line, QStringLiteral("EL:"));
        // A later line overwrites an earlier one, so the last answer in the text wins.
        if (az)
            r.az = az;
        if (el)
            r.el = el;
        if (!az && !el && !line.trimmed().isEmpty())
            r.unkeyed = line.trimmed();
    }
    return r;
}

bool isPosition(const QString &answer)
{
    // A digit is required beside the point: "5." passes, "." does not.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    return number.match(answer).hasMatch();
}

} // namespace PstProtocol
