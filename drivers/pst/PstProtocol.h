#pragma once
// The PstRotator link's datagrams: single lines of text ended by one CR, no LF.
//
//   to PstRotator    "GA:" + azimuth ("000.00") + CR     go to azimuth
//                    "GE:" + elevation ("00.00") + CR    go to elevation
//                    "AR:0" + CR                          stop
//                    "RA:" + CR, "RE:" + CR               ask for azimuth, elevation
//   from PstRotator  "AZ:" + degrees + CR, "EL:" + degrees + CR
//
// Numbers are written and read with "." whatever the locale.
#include <QByteArray>
#include <QString>

#include <optional>

namespace PstProtocol {

// "GA:005.00\r" for 5; at least three integer digits, two decimals rounded, "-" in front of
// a negative value.
QByteArray gotoAZ(double azimuthDeg);
// "GE:45.00\r", "GE:-01.50\r": at least two integer digits.
QByteArray gotoEL(double elevationDeg);
QByteArray stop();
QByteArray readAZ();
QByteArray readEL();

// A received datagram of fewer characters is dropped whole.
constexpr int kMinDatagramChars = 6;

// When the first "." of the text is its fourth character, a "0" goes before it
// ("AZ:.5" becomes "AZ:0.5").
QString repairLeadingZero(const QString &text);

// The answers a datagram carries, each as the text PstRotator sent after its key, trimmed.
// Only text ended by a CR counts; each CR-ended line may carry "AZ:" and "EL:"; a value runs
// up to the next key or the CR. An answer is there whatever it holds ("AZ:nan" answers
// "nan"): whether it is a position is isPosition's question. `unkeyed` is set when a
// CR-ended line carries neither key (an answer that is no reply at all).
struct Replies
{
    std::optional<QString> az;
    std::optional<QString> el;
    std::optional<QString> unkeyed;
};
Replies parseReplies(const QString &text);

// True when an answer is a plain decimal number ("123.4", "-0.5", ".25"): the only form of a
// position PstRotator sends. "nan", "ERROR", "1e999", "" are no position.
bool isPosition(const QString &answer);

} // namespace PstProtocol
