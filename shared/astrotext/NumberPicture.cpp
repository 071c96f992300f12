#include "astrotext/NumberPicture.h"

#include <QStringList>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace NumberPicture {

namespace {

bool isPlaceholder(QChar c)
{
    return c == u'0' || c == u'#';
}

// |value| rounded to `decimals` places, as the digits of |value| x 10^decimals
// (no leading zeros; "0" for zero). The value is first taken to 15
// significant digits, so 123.455 rounds to 123.46 as it reads.
QString scaledDigits(double magnitude, int decimals)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", magnitude);
    // buffer: d.dddddddddddddde[+-]XX
    QString mantissa;
    const char *p = buffer;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            mantissa += QLatin1Char(*p);
    }
    const int exponent = (*p == 'e') ? std::atoi(p + 1) : 0;

    // Digit i of the mantissa has the place value 10^(exponent - i); keep the
    // digits down to 10^-decimals.
    const int keep = exponent + decimals + 1;
    QString kept;
    QChar next = u'0';
    if (keep > 0) {
        kept = mantissa.left(keep);
        while (kept.size() < keep)
            kept += u'0';
        if (keep < mantissa.size())
            next = mantissa.at(keep);
    } else if (keep == 0) {
        next = mantissa.at(0);
    }
    if (kept.isEmpty())
        kept = QStringLiteral("0");

    if (next >= u'5') {
        int i = kept.size() - 1;
        while (i >= 0 && kept.at(i) == u'9') {
            kept[i] = u'0';
            --i;
        }
        if (i >= 0)
            kept[i] = QChar(kept.at(i).unicode() + 1);
        else
            kept.prepend(u'1');
    }
    while (kept.size() > 1 && kept.at(0) == u'0')
        kept.remove(0, 1);
    return kept;
}

QString formatSection(double magnitude, const QString &section)
{
    const qsizetype point = section.indexOf(u'.');
    const QString integerPart = point < 0 ? section : section.left(point);
    const QString fractionPart = point < 0 ? QString() : section.mid(point + 1);

    int decimals = 0;
    for (QChar c : fractionPart)
        if (isPlaceholder(c))
            ++decimals;

    const QString digits = scaledDigits(magnitude, decimals);
    QString fraction = digits.right(decimals);
    while (fraction.size() < decimals)
        fraction.prepend(u'0');
    QString whole = digits.size() > decimals ? digits.left(digits.size() - decimals) : QString();
    if (whole == u"0")
        whole.clear(); // a zero integer part is not significant

    // Integer part, right to left: each placeholder takes the next digit; the
    // leftmost one takes every digit still left.
    qsizetype leftmost = -1;
    for (qsizetype i = 0; i < integerPart.size(); ++i) {
        if (isPlaceholder(integerPart.at(i))) {
            leftmost = i;
            break;
        }
    }
    QString integerText;
    qsizetype remaining = whole.size();
    for (qsizetype i = integerPart.size() - 1; i >= 0; --i) {
        const QChar c = integerPart.at(i);
        if (!isPlaceholder(c)) {
            integerText.prepend(c);
            continue;
        }
        if (i == leftmost) {
            if (remaining > 0)
                integerText.prepend(whole.left(remaining));
            else if (c == u'0')
                integerText.prepend(u'0');
            remaining = 0;
        } else if (remaining > 0) {
            integerText.prepend(whole.at(remaining - 1));
            --remaining;
        } else if (c == u'0') {
            integerText.prepend(u'0');
        }
    }
    if (leftmost < 0 && remaining > 0)
        integerText += whole; // a picture without integer digits still shows them

    if (point < 0)
        return integerText;

    // Fraction part, left to right; trailing # digits that are zero are dropped.
    qsizetype lastShown = -1; // index in `fraction` of the last digit written
    {
        int k = 0;
        for (QChar c : fractionPart) {
            if (!isPlaceholder(c))
                continue;
            if (c == u'0' || fraction.at(k) != u'0')
                lastShown = k;
            ++k;
        }
    }
    QString fractionText;
    int k = 0;
    for (QChar c : fractionPart) {
        if (!isPlaceholder(c)) {
            fractionText += c;
            continue;
        }
        if (k <= lastShown)
            fractionText += fraction.at(k);
        ++k;
    }
    return integerText + u'.' + fractionText;
}

} // namespace

QString format(double value, const QString &picture)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");

    const QStringList sections = picture.split(u';');
    const bool negative = value < 0.0;
    const bool ownNegative = negative && sections.size() > 1 && !sections.at(1).isEmpty();
    const QString &section = ownNegative ? sections.at(1) : sections.at(0);
    QString text = formatSection(std::fabs(value), section);
    if (negative && !ownNegative)
        text.prepend(u'-');
    return text;
}

} // namespace NumberPicture
