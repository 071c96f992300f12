#pragma once
// The line protocol between a host and a rotator driver process: the pure codec that both
// sides use. Nothing here touches a process, a socket or the event loop, so every rule of
// the wire is tested on its own.
//
// One message is one line of UTF-8 text ended by LF. Fields are separated by one blank; no
// field is ever empty and no field holds a blank, a control character or a backslash of its
// own: values are escaped (below), so no value can break a line or shift a field.
//
//   host to driver                       driver to host
//   C <id> <member> [<value> ...]        R <id> <value>              the call's result
//   G <id> <member>                      E <id> <number> <text>      the call failed
//   L <id> <member> <value>              P <handle> <text>           a report
//   X <id>
//
// C calls a method, G reads a property, L writes one. <id> is a decimal number from 1 to
// 4294967295 that the host picks; the reply carries it back, so replies may come in any
// order (a driver serves a second call while it is still inside the first). X withdraws the
// request <id>: the host has stopped waiting for it (its deadline passed), so a driver that
// has not begun it yet never begins it (a hung driver that runs again must not carry out a
// stop late, behind a newer move); one already begun runs to its end; X gets no reply.
// <member> is a
// name of letters, digits and "_" that does not begin with a digit. A report P sets the text
// of the host's report receiver whose handle the host gave the driver; reports come at any
// time, also between a request and its reply.
//
// A <value> is one token, its first character says its kind:
//   e           Empty (nothing)
//   t  f        True, False
//   i<digits>   a 32-bit integer, with an optional "-"
//   d<number>   a 64-bit float written with "." whatever the locale ("d-12.5", "d1e-07");
//               never NaN or infinite
//   s<text>     a text, escaped: "\\" backslash, "\s" blank, "\t" TAB, "\n" LF, "\r" CR,
//               "\xHH" any other character below U+0020 and U+007F; everything else as is
// <text> and <number> of E and P are s and i tokens.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace DriverProtocol {

// A longer line is refused whole: the reader drops it and says so once.
constexpr int kMaxLineBytes = 64 * 1024;
// More arguments than this in one call are refused.
constexpr int kMaxArguments = 16;
// Member names longer than this are refused.
constexpr int kMaxMemberName = 64;

// Error numbers a failed call carries. The first three are the ones late binding raises,
// so a host that treats a missing member as False recognises 438 as before.
constexpr int kErrTypeMismatch = 13;   // "Type mismatch"
constexpr int kErrObjectNotSet = 91;   // "Object variable or With block variable not set"
constexpr int kErrOverflow = 6;        // "Overflow"
constexpr int kErrMissingMember = 438; // "Object doesn't support this property or method"
constexpr int kErrWrongArguments =
    450; // "Wrong number of arguments or invalid property assignment"
// Raised by the host's link, never sent by a driver.
constexpr int kErrDriverGone = 462;     // the driver program is not running (any more)
constexpr int kErrNoReply = 1001;       // the driver did not answer within the call's deadline
constexpr int kErrCallAbandoned = 1002; // the host gave up the call (shutting down, quitting)
constexpr int kErrNotSendable = 1003;   // a value of a kind the link cannot carry

QString errorText(int number); // the standard description of the numbers above

enum class Kind { Call, Get, Let, Reply, Error, Report, Cancel };

// One message, as parsed or to be written. Which fields count depends on the kind:
// Call: id, member, values (the arguments); Get: id, member; Let: id, member, values[0];
// Reply: id, values[0]; Error: id, errorNumber, text; Report: handle, text; Cancel: id.
struct Message
{
    Kind kind = Kind::Reply;
    quint32 id = 0;
    QString member;
    QVariantList values;
    qint32 errorNumber = 0;
    qint32 handle = 0;
    QString text;
};

// Escaping of one text, as the s token's payload (without the "s").
QByteArray escapeText(const QString &text);
// Reverses escapeText. False, and `out` untouched, on a raw blank or control character, a
// backslash that starts no escape, or bytes that are not UTF-8.
bool unescapeText(const QByteArray &escaped, QString *out);

// True when the value is of a kind a token can carry: invalid (Empty), bool, a whole
// number within 32 bits, a finite float, a text.
bool isSendable(const QVariant &value);
// The token of a value; an empty array when it is not sendable.
QByteArray encodeValue(const QVariant &value);
// Reads one token. False, and `out` untouched, when it is not a well-formed token.
// Empty reads as an invalid QVariant, t/f as bool, i as int, d as double, s as QString.
bool decodeValue(const QByteArray &token, QVariant *out);

// True when `name` may stand as a member name on the wire.
bool isMemberName(const QString &name);

// The line of a message, LF included. Empty when the message cannot be written (a member
// name that is not one, a value that is not sendable, too many arguments, an id of 0, or
// a line that would be longer than kMaxLineBytes).
QByteArray formatMessage(const Message &message);
// Reads one line (without its LF). False, with `error` saying why and `out` untouched,
// when the line is not a well-formed message.
bool parseMessage(const QByteArray &line, Message *out, QString *error = nullptr);

// Cuts a byte stream into lines, keeping at most kMaxLineBytes of a partial line. A line
// that grows past the cap is dropped whole (up to and including its LF) and reported once.
class LineSplitter
{
public:
    explicit LineSplitter(int maxLineBytes = kMaxLineBytes);

    void feed(const QByteArray &bytes);

    enum class Next { Nothing, Line, Overlong };
    // Takes the next event in stream order: a complete line (without its LF) into `line`,
    // or the notice that an overlong line was dropped there.
    Next next(QByteArray *line);
    // An event is waiting to be taken.
    bool hasNext() const { return m_next < m_events.size(); }
    // Every event waiting is a complete line that answers a call (a reply or an error
    // message); false when none waits.
    bool onlyAnswersWaiting() const;

    // Bytes of a partial line kept so far.
    qsizetype pendingBytes() const;
    void clear();

private:
    struct Event
    {
        Next kind;
        QByteArray line;
    };
    int m_max;
    QByteArray m_partial;    // the line being received, never longer than m_max
    bool m_dropping = false; // inside an overlong line: bytes are thrown away up to its LF
    QList<Event> m_events;   // complete lines and overlong notices not taken yet
    qsizetype m_next = 0;    // first event of m_events not taken yet
};

} // namespace DriverProtocol
