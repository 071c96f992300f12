/*
 * Turns a Message into one line of text and back, and cuts an incoming byte stream into such
 * lines. A line is a verb letter (C, G, L, R, E, P or X) and its fields, separated by single
 * blanks and closed by a line feed. formatMessage builds it from encodeValue and escapeText; on
 * the receiving side bytes enter LineSplitter::feed, lines leave through next, and parseMessage
 * reads their tokens. Escaping keeps blanks and line feeds out of every token, so a line can be
 * cut at them without quoting. Failure shows as an empty QByteArray or false; only LineSplitter
 * keeps state between calls.
 */
#include "platform/driverlink/DriverProtocol.h"

#include <QByteArrayView>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <limits>

namespace DriverProtocol {

QString errorText(int number)
{
    switch (number) {
    case kErrTypeMismatch:
        return QStringLiteral("Type mismatch");
    case kErrObjectNotSet:
        return QStringLiteral("Object variable or With block variable not set");
    case kErrOverflow:
        return QStringLiteral("Overflow");
    case kErrMissingMember:
        return QStringLiteral("Object doesn't support this property or method");
    case kErrWrongArguments:
        return QStringLiteral("Wrong number of arguments or invalid property assignment");
    case kErrDriverGone:
        return QStringLiteral("The driver program is not running");
    case kErrNoReply:
        return QStringLiteral("The driver program did not answer in time");
    case kErrCallAbandoned:
        return QStringLiteral("The call to the driver program was abandoned");
    case kErrNotSendable:
        return QStringLiteral("The value cannot be passed to the driver program");
    // A number outside the table still gets a usable text, with the number itself in it.
    default:
        return QStringLiteral("Driver error %1").arg(number);
    }
}

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Takes both cases, although appendEscaped writes capitals only; -1 marks a character that is no
// hex digit.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A character that may stand raw inside a token.
bool isRawTokenByte(unsigned char c)
{
    // Bytes from 0x80 up pass, so UTF-8 text beyond ASCII travels unescaped. The parameter must be
    // unsigned: as a signed char those bytes would be negative and fail the first test.
    return c > 0x20 && c != 0x7F;
}

// The readers below look at views into the line: a line is read without copying its
// fields, every driver call reads two or three of them.

bool allDigits(QByteArrayView s)
{
    // An empty field is no number. Signs and white space are refused here because Qt's own
    // conversions would let some of them through.
    if (s.isEmpty())
        return false;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

bool parseId(QByteArrayView field, quint32 *out)
{
    // Ten digits hold the largest quint32, 4294967295, and can't overflow the 64-bit conversion
    // below; 4294967296 also has ten digits and is caught by the range test.
    if (!allDigits(field) || field.size() > 10)
        return false;
    const qulonglong v = field.toULongLong();
    // Id 0 is refused, just as formatMessage refuses to write it.
    if (v == 0 || v > std::numeric_limits<quint32>::max())
        return false;
    *out = static_cast<quint32>(v);
    return true;
}

bool unescapeView(QByteArrayView escaped, QString *out);
bool decodeToken(QByteArrayView token, QVariant *out);

bool parseInt32Token(QByteArrayView token, qint32 *out)
{
    QVariant v;
    // Only an 'i' token decodes to Int, so "d5" is refused here although its value is whole.
    if (!decodeToken(token, &v) || v.typeId() != QMetaType::Int)
        return false;
    *out = v.toInt();
    return true;
}

bool parseTextToken(QByteArrayView token, QString *out)
{
    // An 's' alone is valid and gives the empty text.
    if (!token.startsWith('s'))
        return false;
    return unescapeView(token.sliced(1), out);
}

// A number token: `kind` and the number, in one allocation.
template <typename Number> QByteArray numberToken(char kind, Number x)
{
    // Ample for the 'i' and 'd' tokens: a 64-bit integer takes at most 20 characters and the
    // shortest form of a double about 24, so the result of to_chars is used without an error
    // check.
    char buf[64];
    buf[0] = kind;
    // to_chars ignores the locale and writes the shortest digits that read back as the same
    // double, so 0.1 goes out as "d0.1" and 5.0 as "d5".
    const auto res = std::to_chars(buf + 1, buf + sizeof buf, x);
    return QByteArray(buf, static_cast<qsizetype>(res.ptr - buf));
}

void appendEscaped(QByteArray &out, const QString &text);

} // namespace

QByteArray escapeText(const QString &text)
{
    QByteArray out;
    appendEscaped(out, text);
    return out;
}

namespace {

void appendEscaped(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // The 8 spare bytes cover a few escapes without a second allocation; more of them just make
    // the array grow.
    out.reserve(out.size() + utf8.size() + 8);
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\\':
            out.append("\\\\");
            break;
        case ' ':
            out.append("\\s");
            break;
        case '\t':
            out.append("\\t");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        default:
            // The remaining control characters become \x and two hex digits: byte 0x07 is written
            // as \x07. All other bytes, those of multi-byte UTF-8 characters included, are copied
            // as they are.
            if (c < 0x20 || c == 0x7F) {
                out.append("\\x");
                out.append(kHex[c >> 4]);
                out.append(kHex[c & 0xF]);
            } else {
                out.append(ch);
            }
        }
    }
}

} // namespace

bool unescapeText(const QByteArray &escaped, QString *out)
{
    return unescapeView(escaped, out);
}

namespace {

// Undoes appendEscaped into raw bytes first and decodes them as UTF-8 only at the end, since one
// character may span several bytes. It is strict: a raw blank or control character, an unknown
// escape or a cut-off one fails the whole text, and *out is then left untouched.
bool unescapeView(QByteArrayView escaped, QString *out)
{
    QByteArray raw;
    raw.reserve(escaped.size());
    const qsizetype n = escaped.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(escaped.at(i));
        if (!isRawTokenByte(c))
            return false;
        if (c != '\\') {
            raw.append(static_cast<char>(c));
            continue;
        }
        // Steps onto the character after the backslash; a backslash that ends the text is refused.
        if (++i >= n)
            return false;
        switch (escaped.at(i)) {
        case '\\':
            raw.append('\\');
            break;
        case 's':
            raw.append(' ');
            break;
        case 't':
            raw.append('\t');
            break;
        case 'n':
            raw.append('\n');
            break;
        case 'r':
            raw.append('\r');
            break;
        case 'x': {
            // i stands on the 'x', so both digits must lie at i + 1 and i + 2. In "\x4" n is 3 and
            // i is 1, and 3 >= 3 refuses it.
            if (i + 2 >= n)
                return false;
            const int hi = hexDigit(escaped.at(i + 1));
            const int lo = hexDigit(escaped.at(i + 2));
            // A first digit above 7 would make a byte of 0x80 or more; such bytes are only
            // accepted raw, never as an escape.
            if (hi < 0 || lo < 0 || hi > 7)
                return false;
            raw.append(static_cast<char>(hi * 16 + lo));
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    // Stateless makes a multi-byte sequence cut off at the end count as an error instead of being
    // kept for a following call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(raw);
    // Must come after the assignment to a QString above: decode() is lazy and the errors are found
    // only while the text is converted.
    if (decoder.hasError())
        return false;
    *out = std::move(text);
    return true;
}

} // namespace

bool isSendable(const QVariant &value)
{
    // Builds the whole token and discards it, so long texts cost a full encoding. The length of
    // the line is not considered: formatMessage can still refuse a message whose values all pass
    // here.
    return !encodeValue(value).isEmpty();
}

// The first letter of a token gives its type: e for Empty, t and f for the truth values, i for an
// integer, d for a floating number, s for text. Every valid token has at least that letter, so an
// empty result can only mean that the value can't be sent.
QByteArray encodeValue(const QVariant &value)
{
    if (!value.isValid())
        return QByteArrayLiteral("e");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QByteArrayLiteral("t") : QByteArrayLiteral("f");
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qlonglong v = value.toLongLong(&ok);
        // An unsigned value above the signed range converts with ok but wraps; check it.
        if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
            // Without this test 18446744073709551615 would wrap to -1 and pass the signed range
            // check below.
            if (value.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qint32>::max()))
                return {};
        }
        // All integer types share the 32-bit signed range that decodeToken accepts; a larger value
        // is refused rather than cut.
        if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
            return {};
        return numberToken('i', v);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double x = value.toDouble();
        // Infinity and NaN have no form on the wire; decodeToken refuses them as well.
        if (!std::isfinite(x))
            return {};
        return numberToken('d', x);
    }
    case QMetaType::QString: {
        QByteArray token(1, 's');
        appendEscaped(token, value.toString());
        return token;
    }
    default:
        return {};
    }
}

bool decodeValue(const QByteArray &token, QVariant *out)
{
    return decodeToken(token, out);
}

namespace {

// The strict counterpart of encodeValue: the token must be used up entirely, so "tx" or "e1"
// fails. *out is written only on success. Integers come back as Int and 'd' tokens as Double,
// whatever type the sender held.
bool decodeToken(QByteArrayView token, QVariant *out)
{
    if (token.isEmpty())
        return false;
    const QByteArrayView rest = token.sliced(1);
    switch (token.at(0)) {
    case 'e':
        if (!rest.isEmpty())
            return false;
        *out = QVariant();
        return true;
    case 't':
    case 'f':
        if (!rest.isEmpty())
            return false;
        *out = QVariant(token.at(0) == 't');
        return true;
    case 'i': {
        const QByteArrayView digits = rest.startsWith('-') ? rest.sliced(1) : rest;
        // At most ten digits after the sign, so the 64-bit conversion can't overflow and the range
        // test below decides. "i-2147483648" just passes; "i-" fails for want of a digit.
        if (!allDigits(digits) || digits.size() > 10)
            return false;
        const qlonglong v = rest.toLongLong();
        if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
            return false;
        *out = QVariant(static_cast<int>(v));
        return true;
    }
    case 'd': {
        if (rest.isEmpty() || rest.size() > 40)
            return false;
        for (char c : rest) {
            // Keeps out "inf" and "nan", which from_chars would read. The plus sign is let through
            // for exponents such as 1e+20; a leading one still fails, because from_chars does not
            // take it.
            if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' ||
                  c == 'E'))
                return false;
        }
        double x = 0.0;
        const char *begin = rest.constData();
        const char *end = begin + rest.size();
        const auto res = std::from_chars(begin, end, x, std::chars_format::general);
        // res.ptr catches text left over, as in "1.2.3", where reading stops at the second point;
        // res.ec catches a number out of range, such as 1e999.
        if (res.ec != std::errc() || res.ptr != end || !std::isfinite(x))
            return false;
        *out = QVariant(x);
        return true;
    }
    case 's': {
        QString text;
        if (!unescapeView(rest, &text))
            return false;
        *out = QVariant(text);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// Accepts ASCII letters, digits and underscores, with no digit in front. That keeps blanks out of
// the name and makes the Latin-1 conversions in formatMessage and parseMessage lossless.
bool isMemberName(const QString &name)
{
    if (name.isEmpty() || name.size() > kMaxMemberName)
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

// Returns the finished line with its line feed, or an empty array when the message can't be sent:
// id 0 where an id is needed, a bad member name, a value without a token, too many arguments or
// too long a line. A half-built line is never returned.
QByteArray formatMessage(const Message &m)
{
    QByteArray line;
    auto addValue = [&line](const QVariant &v) {
        const QByteArray token = encodeValue(v);
        if (token.isEmpty())
            return false;
        line.append(' ');
        line.append(token);
        return true;
    };
    auto addIdAndMember = [&](char verb) {
        if (m.id == 0 || !isMemberName(m.member))
            return false;
        line.append(verb);
        line.append(' ');
        line.append(QByteArray::number(m.id));
        line.append(' ');
        line.append(m.member.toLatin1());
        return true;
    };

    switch (m.kind) {
    case Kind::Call:
        if (m.values.size() > kMaxArguments || !addIdAndMember('C'))
            return {};
        for (const QVariant &v : m.values) {
            if (!addValue(v))
                return {};
        }
        break;
    case Kind::Get:
        if (!addIdAndMember('G'))
            return {};
        break;
    case Kind::Let:
        // value(0) gives an invalid QVariant when the list is empty, so a Let without a value
        // sends Empty ("e"). Values after the first are ignored. Reply does the same: "R 7 e".
        if (!addIdAndMember('L') || !addValue(m.values.value(0)))
            return {};
        break;
    case Kind::Reply:
        if (m.id == 0)
            return {};
        line = "R " + QByteArray::number(m.id);
        if (!addValue(m.values.value(0)))
            return {};
        break;
    case Kind::Error:
        if (m.id == 0)
            return {};
        // Error number 5 with the text "no link" for request 7 becomes "E 7 i5 sno\slink"; the
        // escape keeps the text in a single field.
        line = "E " + QByteArray::number(m.id) + " i" + QByteArray::number(m.errorNumber) + " s" +
               escapeText(m.text);
        break;
    case Kind::Report:
        line = "P i" + QByteArray::number(m.handle) + " s" + escapeText(m.text);
        break;
    case Kind::Cancel:
        if (m.id == 0)
            return {};
        line = "X " + QByteArray::number(m.id);
        break;
    }
    // Measured before the line feed is added, as parseMessage and LineSplitter also count a line
    // without it.
    if (line.size() > kMaxLineBytes)
        return {};
    line.append('\n');
    return line;
}

// Expects a line without its line feed. The message is built in a local and moved to *out at the
// end, so a refused line leaves *out as it was; `error` may be null.
bool parseMessage(const QByteArray &line, Message *out, QString *error)
{
    auto fail = [error](const char *why) {
        if (error)
            *error = QString::fromLatin1(why);
        return false;
    };
    if (line.isEmpty())
        return fail("empty line");
    if (line.size() > kMaxLineBytes)
        return fail("line too long");
    // The fields are views into `line` and are valid only as long as it is; whatever goes into the
    // message is copied out of them.
    QVarLengthArray<QByteArrayView, 4 + kMaxArguments> fields;
    for (qsizetype from = 0;;) {
        const qsizetype blank = line.indexOf(' ', from);
        const qsizetype end = blank < 0 ? line.size() : blank;
        // Two blanks in a row, or a blank at either end, are refused: for "G 5 " the last round
        // starts at the end of the line and finds nothing.
        if (end == from)
            return fail("empty field");
        fields.append(QByteArrayView(line).sliced(from, end - from));
        if (blank < 0)
            break;
        from = blank + 1;
    }
    if (fields.at(0).size() != 1)
        return fail("unknown message kind");

    Message m;
    const char verb = fields.at(0).at(0);
    switch (verb) {
    case 'C':
    case 'G':
    case 'L': {
        m.kind = verb == 'C' ? Kind::Call : verb == 'G' ? Kind::Get : Kind::Let;
        if (fields.size() < 3)
            return fail("wrong number of fields");
        if (verb == 'G' && fields.size() != 3)
            return fail("wrong number of fields");
        if (verb == 'L' && fields.size() != 4)
            return fail("wrong number of fields");
        // Verb, id and member name are the first three fields, the rest are arguments. Only 'C'
        // can get here with a varying number; 'G' and 'L' were pinned to three and four fields
        // above.
        if (fields.size() - 3 > kMaxArguments)
            return fail("too many arguments");
        if (!parseId(fields.at(1), &m.id))
            return fail("bad id");
        m.member = QString::fromLatin1(fields.at(2).data(), fields.at(2).size());
        if (!isMemberName(m.member))
            return fail("bad member name");
        for (qsizetype i = 3; i < fields.size(); ++i) {
            QVariant v;
            if (!decodeToken(fields.at(i), &v))
                return fail("bad value");
            m.values.append(v);
        }
        break;
    }
    case 'R': {
        m.kind = Kind::Reply;
        if (fields.size() != 3)
            return fail("wrong number of fields");
        if (!parseId(fields.at(1), &m.id))
            return fail("bad id");
        QVariant v;
        if (!decodeToken(fields.at(2), &v))
            return fail("bad value");
        m.values.append(v);
        break;
    }
    case 'E':
        m.kind = Kind::Error;
        if (fields.size() != 4)
            return fail("wrong number of fields");
        if (!parseId(fields.at(1), &m.id))
            return fail("bad id");
        if (!parseInt32Token(fields.at(2), &m.errorNumber))
            return fail("bad error number");
        if (!parseTextToken(fields.at(3), &m.text))
            return fail("bad text");
        break;
    case 'P':
        m.kind = Kind::Report;
        if (fields.size() != 3)
            return fail("wrong number of fields");
        if (!parseInt32Token(fields.at(1), &m.handle))
            return fail("bad handle");
        if (!parseTextToken(fields.at(2), &m.text))
            return fail("bad text");
        break;
    case 'X':
        m.kind = Kind::Cancel;
        if (fields.size() != 2)
            return fail("wrong number of fields");
        if (!parseId(fields.at(1), &m.id))
            return fail("bad id");
        break;
    default:
        return fail("unknown message kind");
    }
    *out = std::move(m);
    return true;
}

// A limit of 0 or less falls back to kMaxLineBytes.
LineSplitter::LineSplitter(int maxLineBytes)
    : m_max(maxLineBytes > 0 ? maxLineBytes : kMaxLineBytes)
{
}

// Takes chunks cut anywhere and queues one event per finished or overlong line, in order of
// arrival. With a limit of 4, "abcde" queues Overlong at once; a following "fg\nhi\n" is skipped
// up to its first line feed and then queues the line "hi".
void LineSplitter::feed(const QByteArray &bytes)
{
    // Taken events are dropped only here, so next() stays cheap.
    if (m_next > 0) {
        m_events.remove(0, m_next);
        m_next = 0;
    }
    qsizetype pos = 0;
    const qsizetype n = bytes.size();
    while (pos < n) {
        const qsizetype lf = bytes.indexOf('\n', pos);
        const qsizetype end = lf < 0 ? n : lf;
        const qsizetype len = end - pos;
        if (m_dropping) {
            // The rest of an overlong line is discarded without a second event; its line feed ends
            // the skipping.
            if (lf >= 0)
                m_dropping = false;
        } else if (m_partial.size() + len > m_max) {
            m_partial.clear();
            m_events.append({Next::Overlong, {}});
            // When the line feed is already in this chunk the line is over, and nothing is left to
            // skip.
            m_dropping = lf < 0;
        } else {
            m_partial.append(bytes.constData() + pos, len);
            if (lf >= 0) {
                m_events.append({Next::Line, m_partial});
                m_partial.clear();
            }
        }
        pos = lf < 0 ? n : lf + 1;
    }
}

// Hands out the oldest event not yet taken. *line is set only for Next::Line; after Overlong or
// Nothing it keeps its former content.
LineSplitter::Next LineSplitter::next(QByteArray *line)
{
    if (m_next >= m_events.size())
        return Next::Nothing;
    // The text is moved out, but the emptied event stays in the list until the next feed(), so
    // m_next must advance past it.
    Event &e = m_events[m_next++];
    if (e.kind == Next::Line)
        *line = std::move(e.line);
    return e.kind;
}

// True when at least one event waits and all of them start like a reply or an error ("R " or "E
// "). Nothing is taken and the rest of the line is not checked, so a true result does not mean
// that the lines will parse.
bool LineSplitter::onlyAnswersWaiting() const
{
    if (!hasNext())
        return false;
    for (qsizetype i = m_next; i < m_events.size(); ++i) {
        const Event &e = m_events.at(i);
        if (e.kind != Next::Line || e.line.size() < 2 || e.line.at(1) != ' ' ||
            (e.line.at(0) != 'R' && e.line.at(0) != 'E'))
            return false;
    }
    return true;
}

qsizetype LineSplitter::pendingBytes() const
{
    // Counts the unfinished line only, not lines waiting in the queue; it is 0 while an overlong
    // line is being skipped.
    return m_partial.size();
}

void LineSplitter::clear()
{
    m_partial.clear();
    // Without this, a clear in the middle of an overlong line would make the first line fed
    // afterwards vanish.
    m_dropping = false;
    m_events.clear();
    m_next = 0;
}

} // namespace DriverProtocol
