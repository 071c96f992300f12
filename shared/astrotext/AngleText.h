// Angles and times as text: the readout forms of altitude, azimuth,
// declination and right ascension, the degree, minute and second texts, the four
// parsers for typed angles with their ranges and messages, and one line of the
// tracking table from the user's template.
//
// Numbers use "." whatever the locale. The parsers show their format messages
// through Platform::prompter(), so a test scripts and captures them.
#pragma once

#include <QString>

#include <optional>

namespace ModuleHorizel {

// Display options, loaded from the settings keys of the same names: write
// altitude and azimuth, or declination and right ascension, as D:MM:SS or
// HH:MM:SS instead of decimal.
extern bool ShowALTAZhhmmss;
extern bool ShowRADEChhmmss;

// The template of one tracking-table line (see FormatTrackingLine); the
// tracking table window loads it from the settings key of the same name.
extern QString TrackingTableFormat;
// Its default.
inline constexpr char kDefaultTrackingTableFormat[] =
    "MM/DD/YY  HH:MM:SS  CHR(TAB) AZ = AZ(000.0) CHR(TAB) EL= EL(00.0)";

// The value a parser gives for a malformed or out-of-range text.
inline constexpr float kBadAngle = -999.0f;

// Readouts: Deg2DMS (Hours2HMS for the RA) when the option is set, else the
// picture " 00.00;-00.00" (" ##0.00;-#0.00" for the azimuth). Any value.
QString FormatALT(double altDeg);
QString FormatAZ(double azDeg);
QString FormatDEC(double decDeg);
QString FormatRA(double raHours);

// Degrees as D:MM:SS with a "-" in front of a negative value: whole degrees
// without leading zeros, minutes and seconds truncated, never rounded.
// -0.5 gives "-0:30:00".
QString Deg2DMS(double deg);
// Hours as HH:MM:SS, minutes and seconds truncated: 23.99999 gives 23:59:59.
// Meant for 0..24; a negative value is written as "-" and the HH:MM:SS of its
// magnitude.
QString Hours2HMS(double hours);
// The three texts of an angle: whole degrees ("#0", "-" in front of a negative
// value, so -0.5 gives "-0"), whole minutes ("00") and seconds ("00.00", the
// only rounded one: 12.999999 gives 12, 59, 60.00).
void SplitDMS(double value, QString &degrees, QString &minutes, QString &seconds);

// True when the text is not empty and holds only digits and points ("1.2.3"
// passes; a sign, blank or colon fails).
bool IsNumberText(const QString &text);

// The typed-angle parsers. Each reads decimal ("12.5") or colon ("12:30:00")
// text, leaves `text` in its normalised form (trimmed; for the azimuth and the
// right ascension every "-" and "+" removed; for the right ascension and the
// declination ":00" appended to a text with one colon) and gives the value or
// kBadAngle. Colon fields are rounded to whole numbers (halves to even; a
// field beyond 16 bits counts as 0). Ranges: azimuth 0..360, right ascension
// 0..24 hours, declination and altitude -90..90. A malformed colon text shows
// the parser's format message; see each parser for which failures are silent.
//
// Azimuth: a negative azimuth reads as positive; one colon only is malformed
// (message); out of range gives kBadAngle silently.
float ParseAZ(QString &text);
// Right ascension: hours and minutes alone are accepted; nothing before the
// first colon, or two colons side by side, is malformed (message); a colon
// text out of range shows the message too, a decimal one does not.
float ParseRA(QString &text);
// Declination: the sign is taken from a leading "-"; degrees and minutes alone
// are accepted; nothing before the first colon, or two colons side by side, is
// malformed (message); out of range gives kBadAngle silently.
float ParseDEC(QString &text);
// Altitude: the sign is taken from a leading "-"; one colon only is malformed
// (message); out of range gives kBadAngle silently.
float ParseALT(QString &text);

// What a parser gives without showing anything: the value and, when the text
// deserves the format message, its text and title.
struct AngleParse
{
    float value = kBadAngle;
    QString message;
    QString title;
};
enum class AngleKind { Azimuth, RightAscension, Declination, Altitude };
AngleParse parseAngleText(AngleKind kind, QString &text);

// One tracking-table line from TrackingTableFormat, or an empty text when the
// template is empty. In the template, the date and time placeholders
// "HH:MM:SS", "HH:MM", "YYYY/MM/DD", "YY/MM/DD", "MM/DD/YYYY", "MM/DD/YY",
// "DD/MM/YYYY" and "DD/MM/YY" become `dateTime` (a date-time value, written
// as it is given) when one is given; " EL(picture)" and " AZ(picture)" become
// EL and AZ written with that number picture; CHR(TAB), CHR(CR), CHR(LF) and
// CHR(CRLF) become those characters; and the first CHR(n) with 0 <= n < 256
// becomes character n of the Windows-1252 code page, at every occurrence.
QString FormatTrackingLine(double EL, double AZ, std::optional<double> dateTime = std::nullopt);

} // namespace ModuleHorizel
