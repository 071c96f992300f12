#pragma once
// The texts of the serial driver: the items of its connection string, the character
// escapes of its command and reply keys, the value forms of its move commands and
// replies, the line settings text and the serial device a port number stands for.
//
// Device texts are bytes in the code page of the driver texts (Windows-1252): each
// character of a command goes out as one byte, each received byte is one character.
#include <QByteArray>
#include <QString>

#include <optional>

namespace SerialDriver {

// Splits one item of a connection string. Without "=", `key` receives the whole item and
// `value` nothing; otherwise `key` is the text before the first "=" and `value` the rest,
// both trimmed of blanks.
void SplitKeyValue(const QString &item, QString &key, QString &value);

namespace StringStuff {
// Replaces the escapes "CHR[<code>]" (upper case only) by the byte with that code. The
// code is read as a leading number ("&H41" is hexadecimal, a text that is no number
// reads 0) and taken to the nearest whole number. An escape without its "]", or with
// nothing between the brackets, stops the expansion and it and every later escape stay
// literal. A code below 0 or above 255 empties the whole result.
QByteArray ExpandChrCodes(const QByteArray &text);
} // namespace StringStuff

// A number as the user's locale writes it in general form: at most 15 significant
// digits, the locale's decimal separator, never an exponent (a formula would read "1E-05"
// as 1 * e - 5).
QString localeGeneralNumberText(double value);

// The value written through a number pattern: "0" a digit always written, "#" a digit
// written when significant, "." the place of the locale's decimal separator, "," between
// digit places asks for the locale's digit grouping; other characters are copied. The
// value is rounded to the pattern's decimals. An empty pattern gives
// localeGeneralNumberText.
QString numberPatternText(double value, const QString &pattern);

// The value part of a move command in its form (SAZFORMAT / SELFORMAT):
//   no "B" in the form: numberPatternText, then the locale's decimal separator replaced
//                       by `decimal` when that is not empty;
//   "B":   one byte, the whole part of the value, 0 to 255;
//   "Bb":  two bytes, high first; "bB" low first; 0 to 32767;
//   any other form holding "B": nothing.
// A value outside the range of its form throws DriverError 5 with a text that says so.
QByteArray moveValueText(double value, const QString &form, const QString &decimal);

// The value of a reply's value text in its form (AZFORMAT / ELFORMAT): "B" the code of
// the first byte, "Bb" / "bB" with exactly two bytes the 15-bit number they make, any
// other form (or a two-byte form with another length) the leading number of the text.
// nullopt when the text cannot be converted (an empty "B" text, a high byte of 128 or
// more, a text that does not begin with a number or whose number is too large for a
// double: "nan", "ERROR", "1e999"), with the reason in `why`.
std::optional<double> replyValue(const QByteArray &valueText, const QString &form,
                                 QString *why = nullptr);

// The line settings "<baud>,<parity>,<data bits>,<stop bits>" ("9600,N,8,1"); parity is
// one of N, E, O, M, S (either case), data bits 5 to 8, stop bits 1 or 2.
struct LineSettings
{
    qint32 baudRate = 9600;
    char parity = 'N';
    int dataBits = 8;
    int stopBits = 1;
};
// nullopt, with the reason in `why`, when the text is not such settings.
std::optional<LineSettings> parseLineSettings(const QString &text, QString *why = nullptr);

// The serial device of a COMPORT value: a value that begins with "/" is a device path
// used as it stands; otherwise it is a port number n from 1 to 255, whose device is the
// setting COM<n> of the section "Serial_Axis_Driver" of the application's settings, or
// /dev/ttyS<n-1> when that setting is absent. nullopt, with `why`, for anything else.
std::optional<QString> comPortDevice(const QString &value, QString *why = nullptr);

} // namespace SerialDriver
