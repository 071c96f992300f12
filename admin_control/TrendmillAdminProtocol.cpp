/*
 * Turns codes and payloads into frames and received bytes back into frames, and reads status
 * texts. On the receive side FrameBuffer cuts the stream at each terminator and parseFrame checks
 * each piece, so neither needs to know how the stream was split into blocks.
 */
#include "admin_control/TrendmillAdminProtocol.h"

#include "platform/Cp1252.h"

namespace TrendmillAdminProtocol {

QByteArray frame(int code, const QByteArray &payload)
{
    QByteArray out;
    // The 7 extra bytes are the marker's 2, the code's 4 and the terminator.
    out.reserve(payload.size() + 7);
    out += kMarker;
    // Code 42 would become "0042"; the last argument cuts a longer number to four characters.
    out += QByteArray::number(code).rightJustified(4, '0', true);
    out += payload;
    out += kTerminator;
    return out;
}

std::optional<Frame> parseFrame(const QByteArray &bytes)
{
    if (bytes.size() < 6 || !bytes.startsWith(kMarker))
        return std::nullopt;
    int code = 0;
    // Checked digit by digit because toInt would also accept a sign or spaces. For "^^1010abc"
    // code grows 1, 10, 101, 1010 and the payload is "abc".
    for (int i = 2; i < 6; ++i) {
        const char c = bytes.at(i);
        if (c < '0' || c > '9')
            return std::nullopt;
        code = code * 10 + (c - '0');
    }
    return Frame{code, bytes.mid(6)};
}

std::optional<QByteArray> FrameBuffer::takeFrameBytes()
{
    // Starts where the last search stopped, so a long unfinished frame is not searched again with
    // each block. From "^^1001", byte 255, "^^10" it finds 6, returns "^^1001" and leaves "^^10";
    // the next call sets m_scanned to 4.
    const qsizetype end = m_bytes.indexOf(kTerminator, m_scanned);
    if (end < 0) {
        m_scanned = m_bytes.size();
        return std::nullopt;
    }
    QByteArray bytes = m_bytes.left(end);
    m_bytes.remove(0, end + 1);
    m_scanned = 0;
    return bytes;
}

bool FrameBuffer::overflowed() const
{
    return m_bytes.size() > m_cap;
}

QString traceText(const QByteArray &block)
{
    QString out;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = block.indexOf(kTerminator, start);
        if (end < 0) {
            out += Platform::Cp1252::decode(block.mid(start));
            return out;
        }
        // The terminator is cut out before decoding, which would turn it into an ordinary U+00FF.
        out += Platform::Cp1252::decode(block.mid(start, end - start));
        out += QStringLiteral("-CHR(255)-");
        start = end + 1;
    }
}

Status parseStatus(const QString &text)
{
    Status s;
    // The tests are independent, not else-if. A text with both "Not Connected to Server" and
    // "Client Mode" ends as "Client Mode", which is tested later.
    auto has = [&](const char *phrase) { return text.contains(QLatin1String(phrase)); };
    if (has("Is Stopped"))
        s.loggingData = false;
    if (has("Is Running"))
        s.loggingData = true;
    if (has("Connected As Client"))
        s.mode = QStringLiteral("Client - Connected");
    if (has("Not Connected to Server"))
        s.mode = QStringLiteral("Client - Not Connected");
    if (has("Client Mode"))
        s.mode = QStringLiteral("Client Mode");
    if (has("Stand Alone"))
        s.mode = QStringLiteral("Stand Alone");
    if (has("Server Mode"))
        s.mode = QStringLiteral("Server Mode");
    if (has("Is Published"))
        s.published = true;
    if (has("Not Published"))
        s.published = false;
    return s;
}

} // namespace TrendmillAdminProtocol
