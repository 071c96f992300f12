/*
 * Turns angles into display text and typed text back into angles, and fills the template of a
 * tracking table line. Two module-wide flags choose between colon fields and decimal pictures, one
 * shared by altitude and azimuth, the other by right ascension and declination. All parsing goes
 * through parseAngleText, which tidies the caller's text in place and returns a value with an
 * optional message; the ParseAZ family only adds the message box. Rejected input comes back as
 * kBadAngle, so callers must test for it before using the number.
 */
#include "astrotext/AngleText.h"

#include "text/Misc.h"

#include "astro/DateTimeValue.h"
#include "astrotext/NumberPicture.h"
#include "platform/Cp1252.h"
#include "platform/Prompter.h"
#include "text/CheckedNumber.h"
#include "text/NumberText.h"
#include "text/TextBetween.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace ModuleHorizel {

bool ShowALTAZhhmmss = false;
bool ShowRADEChhmmss = false;
QString TrackingTableFormat = QString::fromLatin1(kDefaultTrackingTableFormat);

namespace {

// The blank in the first half stands where the second half has its minus, so both halves are
// equally wide.
const QString kDecimalPicture = QStringLiteral(" 00.00;-00.00");
const QString kAzimuthPicture = QStringLiteral(" ##0.00;-#0.00");

// A colon field as a whole number: rounded, halves to the even neighbour;
// a value that does not fit 16 bits counts as 0.
double wholeField(double v)
{
    const double r = std::nearbyint(v);
    // Written as a negated range test so that NaN, which fails every comparison, also becomes 0.
    if (!(r >= -32768.0 && r <= 32767.0))
        return 0.0;
    return r;
}

struct ParserTexts
{
    const char *firstSentence;
    const char *secondSentence;
    const char *title;
};

ParserTexts textsOf(AngleKind kind)
{
    switch (kind) {
    case AngleKind::Azimuth:
        return {"is not a valid azimuth string", "Use the format +/-DDD:MM:SS  or  +/-DDD.DDD",
                "Azimuth Format Error."};
    case AngleKind::RightAscension:
        return {"is not a valid right ascension string", "Use the format HH:MM:SS  or  HH.HHH",
                "Right Ascension Format Error."};
    case AngleKind::Declination:
        return {"is not a valid declination string", "Use the format +/-DD:MM:SS  or  +/-DD.DDD",
                "Declination Format Error."};
    case AngleKind::Altitude:
        break;
    }
    return {"is not a valid altitude string", "Use the format +/-DD:MM:SS  or  +/-DD.DDD",
            "Altitude Format Error."};
}

// The limits themselves are allowed: 360 degrees of azimuth and 24 hours pass. Declination and
// altitude share the range -90 to 90.
bool outOfRange(AngleKind kind, float v)
{
    switch (kind) {
    case AngleKind::Azimuth:
        return v < 0.0f || v > 360.0f;
    case AngleKind::RightAscension:
        return v < 0.0f || v > 24.0f;
    case AngleKind::Declination:
    case AngleKind::Altitude:
        break;
    }
    return v < -90.0f || v > 90.0f;
}

float parseAndShow(AngleKind kind, QString &text)
{
    const AngleParse result = parseAngleText(kind, text);
    // An out-of-range number can come back as kBadAngle without a message; no box appears then,
    // and the caller learns of it from the value alone.
    if (!result.message.isEmpty())
        Platform::prompter().message(result.message, Platform::MsgButtons::Ok,
                                     Platform::MsgIcon::None, result.title);
    return result.value;
}

} // namespace

// Works on the size of the angle and cuts the seconds instead of rounding them: 12.7512 gives 12,
// 45 and 4.32, shown as 12:45:04.
QString Deg2DMS(double deg)
{
    const double d = std::fabs(std::trunc(deg));
    const double f = std::fabs(deg) - d;
    const double m = std::fabs(std::floor(60.0 * f));
    const double s = std::floor(3600.0 * (f - m / 60.0));
    QString text = NumberPicture::format(d, QStringLiteral("##0")) + u':' +
                   NumberPicture::format(m, QStringLiteral("00")) + u':' +
                   NumberPicture::format(s, QStringLiteral("00"));
    // The degrees were formatted from an absolute value, so the sign is added here; -0.5 becomes
    // -0:30:00 although its whole degrees are 0.
    if (deg < 0.0)
        text.prepend(u'-');
    return text;
}

QString Hours2HMS(double hours)
{
    // The fields below need a value that is not negative, because floor would move negative
    // minutes away from zero.
    if (hours < 0.0)
        return u'-' + Hours2HMS(-hours);
    const double h = std::trunc(hours);
    const double f = hours - h;
    const double m = std::floor(60.0 * f);
    const double s = std::floor(3600.0 * (f - m / 60.0));
    const QString picture = QStringLiteral("00");
    return NumberPicture::format(h, picture) + u':' + NumberPicture::format(m, picture) + u':' +
           NumberPicture::format(s, picture);
}

void SplitDMS(double value, QString &degrees, QString &minutes, QString &seconds)
{
    const double g = value > 0.0 ? 1.0 : (value < 0.0 ? -1.0 : 0.0);
    const double d = std::fabs(std::trunc(value));
    const double f = std::fabs(value) - d;
    const double m = std::fabs(std::floor(60.0 * f));
    // Unlike in Deg2DMS the seconds keep their fraction, for the two decimals of their picture.
    const double s = 3600.0 * (f - m / 60.0);
    degrees = NumberPicture::format(g * d, QStringLiteral("#0"));
    minutes = NumberPicture::format(m, QStringLiteral("00"));
    seconds = NumberPicture::format(s, QStringLiteral("00.00"));
    // For -0.5 the product g * d is a zero, whose text may lack the minus; without this step the
    // sign would be lost from all three fields.
    if (g == -1.0 && !degrees.startsWith(u'-'))
        degrees.prepend(u'-');
}

QString FormatALT(double altDeg)
{
    return ShowALTAZhhmmss ? Deg2DMS(altDeg) : NumberPicture::format(altDeg, kDecimalPicture);
}

QString FormatAZ(double azDeg)
{
    return ShowALTAZhhmmss ? Deg2DMS(azDeg) : NumberPicture::format(azDeg, kAzimuthPicture);
}

QString FormatDEC(double decDeg)
{
    return ShowRADEChhmmss ? Deg2DMS(decDeg) : NumberPicture::format(decDeg, kDecimalPicture);
}

// The decimal form shows hours, not degrees.
QString FormatRA(double raHours)
{
    return ShowRADEChhmmss ? Hours2HMS(raHours) : NumberPicture::format(raHours, kDecimalPicture);
}

// Tests characters, not the shape of a number: a sign, blank or exponent gives false.
bool IsNumberText(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || c == u'.'))
            return false;
    }
    return true;
}

AngleParse parseAngleText(AngleKind kind, QString &text)
{
    const ParserTexts texts = textsOf(kind);
    const bool signedKind = kind == AngleKind::Declination || kind == AngleKind::Altitude;
    const bool hoursAndMinutesAllowed =
        kind == AngleKind::RightAscension || kind == AngleKind::Declination;
    AngleParse result;
    // Quotes the text as it stands at the time of the call, so after trimming, sign removal and
    // any added ":00".
    auto malformed = [&] {
        result.value = kBadAngle;
        result.message = text + QLatin1String(texts.firstSentence) + QStringLiteral("\r\n") +
                         QLatin1String(texts.secondSentence);
        result.title = QLatin1String(texts.title);
        return result;
    };

    // 1. Trim; a negative azimuth or right ascension reads as positive.
    text = Misc::TrimBlanks(text);
    // The sign is read from the text because a field such as "-0" would lose it as a number.
    double sign = 1.0;
    if (signedKind) {
        if (text.startsWith(u'-'))
            sign = -1.0;
    } else {
        text.remove(u'-');
        text.remove(u'+');
    }

    // 2. No colon: a decimal number.
    const qsizetype c1 = text.indexOf(u':');
    // A number past every double (which reads as 0) is out of range like any other.
    bool tooLarge = false;
    // Remembers an overflow in any field, since the 0 that stands in for it would otherwise pass
    // the range check.
    const auto leading = [&tooLarge](const QString &t) {
        bool past = false;
        const double v = LeadingNumber(t, &past);
        tooLarge = tooLarge || past;
        return v;
    };
    if (c1 < 0) {
        // Narrowing comes before the range check, so the check sees the value that is returned:
        // 90.000001 becomes 90 as a float and is accepted.
        const auto v = static_cast<float>(leading(text));
        result.value = tooLarge || outOfRange(kind, v) ? kBadAngle : v;
        return result;
    }

    // 3. One colon: degrees (hours) and minutes where that form is allowed.
    qsizetype c2 = text.indexOf(u':', c1 + 1);
    if (c2 < 0) {
        if (!hoursAndMinutesAllowed)
            return malformed();
        // "12:30" becomes "12:30:00", which puts the second colon at 8 - 3 = 5. The caller's text
        // keeps the added seconds.
        text += QStringLiteral(":00");
        c2 = text.size() - 3;
    }

    // 4. Nothing before the first colon or between the two.
    if (hoursAndMinutesAllowed && (c1 == 0 || c2 == c1 + 1))
        return malformed();

    // 5. The three fields.
    double d = leading(text.left(c1));
    // The degrees must be positive while minutes and seconds are added: -10:30:00 is summed as
    // 10.5 and then negated, where -10 + 0.5 would give -9.5.
    if (signedKind)
        d = std::fabs(d);
    d = wholeField(d);
    const double m = wholeField(leading(text.mid(c1 + 1, c2 - c1 - 1)));
    const double s = wholeField(leading(text.mid(c2 + 1)));
    double value = m / 60.0 + d + s / 3600.0;
    if (signedKind)
        value *= sign;
    const auto v = static_cast<float>(value);

    // 6. Range.
    if (tooLarge || outOfRange(kind, v)) {
        // Only right ascension explains a range error in colon form; the other kinds return
        // kBadAngle silently.
        if (kind == AngleKind::RightAscension)
            return malformed();
        result.value = kBadAngle;
        return result;
    }
    result.value = v;
    return result;
}

// Signs are removed from the caller's text as well, so "-90" is left as "90" and gives 90.
float ParseAZ(QString &text)
{
    return parseAndShow(AngleKind::Azimuth, text);
}

float ParseRA(QString &text)
{
    return parseAndShow(AngleKind::RightAscension, text);
}

float ParseDEC(QString &text)
{
    return parseAndShow(AngleKind::Declination, text);
}

// Altitude needs both colons or none: "45:30" brings up the error box here, while ParseDEC reads
// it as 45.5.
float ParseALT(QString &text)
{
    return parseAndShow(AngleKind::Altitude, text);
}

QString FormatTrackingLine(double EL, double AZ, std::optional<double> dateTime)
{
    if (TrackingTableFormat.isEmpty())
        return {};
    // Filled in as a copy, so the template stays intact for the next line. Without a usable date
    // the date and time placeholders remain in the text.
    QString line = TrackingTableFormat;

    // Only values a date-time can hold (the years 100..9999) have calendar parts.
    if (dateTime && *dateTime >= -657434.0 && *dateTime < 2958466.0) {
        const DateTimeValue::Parts p = DateTimeValue::toParts(*dateTime);
        // Keeps the last two digits, so the same helper turns the year 1998 into 98 and the month
        // 3 into 03.
        auto two = [](int n) { return QStringLiteral("%1").arg(n % 100, 2, 10, QLatin1Char('0')); };
        const QString yyyy = QStringLiteral("%1").arg(p.year, 4, 10, QLatin1Char('0'));
        const QString yy = two(p.year);
        const QString mm = two(p.month);
        const QString dd = two(p.day);
        const QString hh = two(p.hour);
        const QString mi = two(p.minute);
        const QString ss = two(p.second);
        // A placeholder that holds a shorter one goes first.
        line.replace(QStringLiteral("HH:MM:SS"), hh + u':' + mi + u':' + ss);
        line.replace(QStringLiteral("HH:MM"), hh + u':' + mi);
        line.replace(QStringLiteral("YYYY/MM/DD"), yyyy + u'/' + mm + u'/' + dd);
        line.replace(QStringLiteral("YY/MM/DD"), yy + u'/' + mm + u'/' + dd);
        line.replace(QStringLiteral("MM/DD/YYYY"), mm + u'/' + dd + u'/' + yyyy);
        line.replace(QStringLiteral("MM/DD/YY"), mm + u'/' + dd + u'/' + yy);
        line.replace(QStringLiteral("DD/MM/YYYY"), dd + u'/' + mm + u'/' + yyyy);
        line.replace(QStringLiteral("DD/MM/YY"), dd + u'/' + mm + u'/' + yy);
    }

    // Number placeholders are recognised only with a blank in front.
    const QString elPicture =
        ModuleURLGrab::TextBetween(line, QStringLiteral(" EL("), QStringLiteral(")"));
    // The replaced text starts after the blank, which therefore stays in the line.
    // QString::replace changes every occurrence, so each field with this same picture is filled.
    if (!elPicture.isEmpty())
        line.replace(QStringLiteral("EL(") + elPicture + u')',
                     NumberPicture::format(EL, elPicture));
    const QString azPicture =
        ModuleURLGrab::TextBetween(line, QStringLiteral(" AZ("), QStringLiteral(")"));
    if (!azPicture.isEmpty())
        line.replace(QStringLiteral("AZ(") + azPicture + u')',
                     NumberPicture::format(AZ, azPicture));

    // The named codes go before the numeric search below, which would otherwise pick up "TAB" or
    // "CR" as its code.
    line.replace(QStringLiteral("CHR(TAB)"), QStringLiteral("\t"));
    line.replace(QStringLiteral("CHR(CR)"), QStringLiteral("\r"));
    line.replace(QStringLiteral("CHR(LF)"), QStringLiteral("\n"));
    line.replace(QStringLiteral("CHR(CRLF)"), QStringLiteral("\r\n"));

    // The first character code of the line, in the Windows-1252 code page.
    const QString code =
        ModuleURLGrab::TextBetween(line, QStringLiteral("CHR("), QStringLiteral(")"));
    if (!code.isEmpty()) {
        const double v = LeadingNumber(code);
        if (v >= 0.0 && v < 256.0) {
            const double rounded = std::nearbyint(v);
            // Rounding can leave the byte range: 255.7 passes the first test but rounds to 256. A
            // code refused by either test stays in the line as typed.
            if (rounded < 256.0) {
                const char byte = static_cast<char>(ToInteger<unsigned char>(rounded));
                line.replace(QStringLiteral("CHR(") + code + u')',
                             Platform::Cp1252::decode(&byte, 1));
            }
        }
    }
    return line;
}

} // namespace ModuleHorizel
