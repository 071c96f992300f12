/*
 * Converts between the texts of the serial driver's configuration, the values of its axes and the
 * bytes of its device. On the way out, moveValueText sends a form without a B through
 * numberPatternText, which falls back on localeGeneralNumberText for an empty pattern, and builds
 * the binary forms itself; replyValue goes the opposite way. The functions keep no state between
 * calls. A value outside a binary move form throws, while replies, line settings and port numbers
 * that cannot be read give nullopt and, when the caller passed a pointer, a reason.
 */
#include "drivers/serial/SerialText.h"

#include "astrotext/NumberPicture.h"
#include "drivers/common/DriverFields.h"
#include "drivers/common/MemberTable.h"
#include "drivers/serial/clsEquation.h"
#include "platform/Cp1252.h"
#include "platform/SettingsStore.h"
#include "text/CheckedNumber.h"
#include "text/NumberText.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace SerialDriver {

void SplitKeyValue(const QString &item, QString &key, QString &value)
{
    const qsizetype eq = item.indexOf(u'=');
    if (eq < 0) {
        key = item;
        value.clear();
        return;
    }
    // Only blanks are trimmed, as the connection string's users write them.
    auto trimBlanks = [](QString s) {
        qsizetype b = 0;
        qsizetype e = s.size();
        while (b < e && s.at(b) == u' ')
            ++b;
        while (e > b && s.at(e - 1) == u' ')
            --e;
        return s.mid(b, e - b);
    };
    key = trimBlanks(item.left(eq));
    value = trimBlanks(item.mid(eq + 1));
}

QByteArray StringStuff::ExpandChrCodes(const QByteArray &input)
{
    static const QByteArray kOpen("CHR[");
    QByteArray text = input;
    // The search restarts from the front after each replacement. It ends because each pass
    // shortens the text: an escape of at least six bytes becomes one.
    while (text.contains(kOpen)) {
        const qsizetype open = text.indexOf(kOpen);
        const qsizetype close = text.indexOf(']', open);
        // What was expanded before this point is kept, so CHR[65]CHR[] gives A followed by the
        // literal CHR[].
        if (close < 0 || close == open + kOpen.size())
            return text;
        const QByteArray inner = text.mid(open + kOpen.size(), close - open - kOpen.size());
        const double code = LeadingNumberWithRadix(Platform::Cp1252::decode(inner));
        // Written as a negated range so that a NaN is refused too. The check comes before
        // rounding, so 255.4 is refused although it would round to 255.
        if (!(code >= 0.0 && code <= 255.0))
            return QByteArray();
        const int whole = ToInteger<int>(std::nearbyint(code));
        // Replaces each copy of this same escape at once, so CHR[13]CHR[10]CHR[13] is done in two
        // passes.
        text.replace(kOpen + inner + ']', QByteArray(1, static_cast<char>(whole)));
    }
    return text;
}

QString localeGeneralNumberText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    QString s = QString::number(value, 'g', 15);
    // The g form turns to an exponent for very small or large values. 0.00001 comes as 1e-05, is
    // written again with 20 decimals, and loses its trailing zeros to end as 0.00001.
    if (s.contains(u'e')) {
        s = QString::number(value, 'f', 20);
        if (s.contains(u'.')) {
            while (s.endsWith(u'0'))
                s.chop(1);
            if (s.endsWith(u'.'))
                s.chop(1);
        }
    }
    if (s == u"-0")
        s = QStringLiteral("0");
    s.replace(u'.', localeDecimalSeparator());
    return s;
}

// Rounds the magnitude to digits first, then lays them into the pattern's places, the integer part
// from the right and the decimals from the left. In a locale with comma groups and a decimal
// point, 1234.5 through #,##0.0# gives the digits 1234.50, grouped as 1,234; the last zero falls
// at a # place and is dropped, leaving 1,234.5.
QString numberPatternText(double value, const QString &pattern)
{
    if (pattern.isEmpty())
        return localeGeneralNumberText(value);
    const QLocale locale;
    auto isPlace = [](QChar c) { return c == u'0' || c == u'#'; };

    const qsizetype point = pattern.indexOf(u'.');
    QString intPattern = point < 0 ? pattern : pattern.left(point);
    const QString fracPattern = point < 0 ? QString() : pattern.mid(point + 1);

    // A "," with a digit place on either side asks for grouping and takes no place itself.
    bool grouping = false;
    // Runs from the right so that removing a comma does not shift the positions still to visit. A
    // comma without a place on both sides stays and is copied as a literal.
    for (qsizetype i = intPattern.size() - 1; i >= 0; --i) {
        if (intPattern.at(i) != u',')
            continue;
        const bool placeBefore = std::any_of(intPattern.cbegin(), intPattern.cbegin() + i, isPlace);
        const bool placeAfter =
            std::any_of(intPattern.cbegin() + i + 1, intPattern.cend(), isPlace);
        if (placeBefore && placeAfter) {
            grouping = true;
            intPattern.remove(i, 1);
        }
    }

    QString fracPlaces;
    for (const QChar c : fracPattern) {
        if (isPlace(c))
            fracPlaces.append(c);
    }
    const int decimals = static_cast<int>(fracPlaces.size());
    // A NaN or an infinity is written as zero.
    const double magnitude = std::isfinite(value) ? std::fabs(value) : 0.0;
    // Halves away from zero, as every number picture of the program rounds.
    const QString digits = NumberPicture::format(
        magnitude,
        decimals > 0 ? QStringLiteral("0.") + QString(decimals, u'0') : QStringLiteral("0"));
    const qsizetype dot = digits.indexOf(u'.');
    QString intDigits = dot < 0 ? digits : digits.left(dot);
    const QString fracDigits = dot < 0 ? QString() : digits.mid(dot + 1);
    // Judged on the rounded digits: -0.04 through 0.0 gives 0.0, without a minus.
    const bool negative = value < 0 && (intDigits.count(u'0') != intDigits.size() ||
                                        fracDigits.count(u'0') != fracDigits.size());

    int minIntDigits = 0;
    {
        const qsizetype firstZero = intPattern.indexOf(u'0');
        if (firstZero >= 0) {
            // From the first 0 on, # places count as required too: 0# writes 5 as 05.
            for (qsizetype i = firstZero; i < intPattern.size(); ++i) {
                if (isPlace(intPattern.at(i)))
                    ++minIntDigits;
            }
        }
    }
    if (intDigits == u"0" && minIntDigits == 0)
        intDigits.clear();
    while (intDigits.size() < minIntDigits)
        intDigits.prepend(u'0');
    // Separators go in after the zero padding, so padded zeros are grouped as well: 000,000 writes
    // 12345 as 012,345 in a comma locale.
    if (grouping) {
        for (qsizetype i = intDigits.size() - 3; i > 0; i -= 3)
            intDigits.insert(i, locale.groupSeparator());
    }

    // The integer places from the right; the leftmost place takes every digit left over.
    QString intOut;
    qsizetype remaining = intDigits.size();
    qsizetype placesLeft = std::count_if(intPattern.cbegin(), intPattern.cend(), isPlace);
    // Literals between places keep their position: 00:00 writes 1234 as 12:34. With 000 and 12345,
    // the first two places from the right take 5 and 4 and the last one takes 123.
    for (qsizetype i = intPattern.size() - 1; i >= 0; --i) {
        const QChar c = intPattern.at(i);
        if (!isPlace(c)) {
            intOut.prepend(c);
            continue;
        }
        --placesLeft;
        if (placesLeft == 0) {
            intOut.prepend(intDigits.left(remaining));
            remaining = 0;
        } else if (remaining > 0) {
            intOut.prepend(intDigits.at(--remaining));
        }
    }
    if (remaining > 0)
        intOut.prepend(intDigits.left(remaining)); // a pattern without integer places

    // Decimals: trailing zeros at "#" places are not written.
    int keep = decimals;
    while (keep > 0 && fracDigits.at(keep - 1) == u'0' && fracPlaces.at(keep - 1) == u'#')
        --keep;
    QString fracOut;
    int place = 0;
    for (const QChar c : fracPattern) {
        if (isPlace(c)) {
            if (place < keep)
                fracOut.append(fracDigits.at(place));
            ++place;
        } else {
            fracOut.append(c);
        }
    }

    QString out = intOut;
    // 0.# writes 5 as a bare 5, without a separator, but literals after the point keep it.
    if (point >= 0 && (keep > 0 || fracOut.size() > 0))
        out += localeDecimalSeparator() + fracOut;
    if (negative)
        out.prepend(u'-');
    return out;
}

QByteArray moveValueText(double value, const QString &form, const QString &decimal)
{
    auto outOfRange = [&](const QString &range) {
        throw DriverCommon::DriverError{
            5, QStringLiteral("The value %1 does not fit the form %2 (%3).")
                   .arg(TrimmedNumberText(value), form, range)};
    };
    if (!form.contains(u'B')) {
        QString text = numberPatternText(value, form);
        if (!decimal.isEmpty())
            text.replace(localeDecimalSeparator(), decimal);
        return Platform::Cp1252::encode(text);
    }
    if (form == u"B") {
        // Fractions are cut, not rounded, so 255.9 still fits and sends 255; the negated test
        // refuses NaN.
        if (!(value >= 0.0 && value < 256.0))
            outOfRange(QStringLiteral("0 to 255"));
        return QByteArray(1, static_cast<char>(ToInteger<int>(std::floor(value))));
    }
    if (form == u"Bb" || form == u"bB") {
        if (!(value >= 0.0 && value <= 32767.0))
            outOfRange(QStringLiteral("0 to 32767"));
        // 300.4 splits into high 1 and low 44: 44.4 is left after 256 and goes to the nearest
        // whole number. Bb sends 1 then 44, bB 44 then 1.
        const double high = std::floor(value / 256.0);
        const double low = std::nearbyint(value - 256.0 * high);
        if (low > 255.0)
            outOfRange(QStringLiteral("0 to 32767"));
        QByteArray bytes;
        bytes.append(static_cast<char>(ToInteger<int>(high)));
        bytes.append(static_cast<char>(ToInteger<int>(low)));
        if (form == u"bB")
            std::swap(bytes[0], bytes[1]);
        return bytes;
    }
    return QByteArray();
}

std::optional<double> replyValue(const QByteArray &valueText, const QString &form, QString *why)
{
    auto noValue = [why](const QString &reason) -> std::optional<double> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    // The cast keeps bytes from 128 up positive where char is signed.
    auto code = [&valueText](int i) { return static_cast<unsigned char>(valueText.at(i)); };
    if (form == u"B") {
        if (valueText.isEmpty())
            return noValue(QStringLiteral("a reply of the form B without its byte"));
        return code(0);
    }
    if ((form == u"Bb" || form == u"bB") && valueText.size() == 2) {
        const int high = form == u"Bb" ? code(0) : code(1);
        const int low = form == u"Bb" ? code(1) : code(0);
        // Mirrors the range of moveValueText; within it, Bb bytes 1 and 44 read as 256 + 44 = 300.
        if (high > 127)
            return noValue(QStringLiteral("a two-byte reply above 32767"));
        return high * 256.0 + low;
    }
    const QString text = Platform::Cp1252::decode(valueText);
    if (const std::optional<double> v = DriverCommon::deviceNumber(text))
        return v;
    // Digits past every double read as an infinity; anything else holds no number.
    return noValue(std::isinf(LeadingNumberWithRadix(text))
                       ? QStringLiteral("a number beyond every double")
                       : QStringLiteral("not a number"));
}

std::optional<LineSettings> parseLineSettings(const QString &text, QString *why)
{
    auto bad = [&](const QString &reason) -> std::optional<LineSettings> {
        if (why)
            *why = QStringLiteral("Invalid port settings \"%1\": %2").arg(text, reason);
        return std::nullopt;
    };
    const QStringList f = text.split(u',');
    if (f.size() != 4)
        return bad(QStringLiteral("expected baud rate, parity, data bits and stop bits"));
    LineSettings s;
    bool ok = false;
    const qlonglong baud = f.at(0).trimmed().toLongLong(&ok);
    if (!ok || baud <= 0 || baud > 4000000)
        return bad(QStringLiteral("the baud rate"));
    s.baudRate = static_cast<qint32>(baud);
    const QString parity = f.at(1).trimmed().toUpper();
    // The length test is needed because contains looks for a substring: an empty text or EO would
    // otherwise pass.
    if (parity.size() != 1 || !QStringLiteral("NEOMS").contains(parity))
        return bad(QStringLiteral("the parity (N, E, O, M or S)"));
    s.parity = static_cast<char>(parity.at(0).unicode());
    const int bits = f.at(2).trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8)
        return bad(QStringLiteral("the data bits (5 to 8)"));
    s.dataBits = bits;
    const QString stop = f.at(3).trimmed();
    if (stop == u"1")
        s.stopBits = 1;
    else if (stop == u"2")
        s.stopBits = 2;
    else
        return bad(QStringLiteral("the stop bits (1 or 2)"));
    return s;
}

std::optional<QString> comPortDevice(const QString &value, QString *why)
{
    if (value.startsWith(u'/'))
        return value;
    // Rounded before the range test, so 0.6 counts as port 1; text without a leading number reads
    // 0 and is refused.
    const double n = std::nearbyint(LeadingNumberWithRadix(value));
    if (!(n >= 1.0 && n <= 255.0)) {
        if (why)
            *why = QStringLiteral("Invalid port number \"%1\"").arg(value);
        return std::nullopt;
    }
    const int port = ToInteger<int>(n);
    // Port 3 falls back on /dev/ttyS2, as these device names count from zero.
    const QString fallback = QStringLiteral("/dev/ttyS%1").arg(port - 1);
    return Platform::GetSetting(QStringLiteral("Horizel1"), QStringLiteral("Serial_Axis_Driver"),
                                QStringLiteral("COM%1").arg(port), fallback);
}

} // namespace SerialDriver
