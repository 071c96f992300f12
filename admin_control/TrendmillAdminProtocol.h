#pragma once
// The strip-chart program's administration protocol, as pure functions: frames are
// "^^", four decimal digits of code, a payload and the byte 255 that ends them. Frames
// are bytes; text in them is Windows-1252, one byte per character, so a byte 255 inside
// a payload travels as the character U+00FF.
#include <QByteArray>
#include <QString>

#include <optional>

namespace TrendmillAdminProtocol {

inline constexpr char kTerminator = '\xFF';
inline constexpr char kMarker[] = "^^";

// Requests of the administration client.
enum Request : int {
    kSendMessage = 5001,
    kLoadProfile = 5002,
    kSendProfile = 5003,
    kGetProfile = 5004,
    kStopChart = 5005,
    kStartChart = 5006,
    kClientMode = 5007,
    kServerMode = 5008,
    kStandAloneMode = 5009,
    kGetStatus = 5010,
    kPublish = 5011,
    kUnpublish = 5012,
    kDisconnect = 5015,
    kGetSessionLog = 5016,
};

// Replies the client understands.
enum Reply : int {
    kPasswordAccepted = 1001,
    kSomeoneElseLoggedIn = 1002,
    kProfile = 1003,
    kProfileAccepted = 1004,
    kStatus = 1010,
    kSessionLog = 1016,
    kSessionLogMore = 1017,
};

// "^^", the code as four digits, the payload as it is, byte 255.
QByteArray frame(int code, const QByteArray &payload = {});

struct Frame
{
    int code = 0;
    QByteArray payload;
};

// Reads one frame's bytes (without its terminator): the code from characters 3 to 6,
// the payload from character 7 on. Nothing for a frame shorter than 6 characters, one
// that does not begin with "^^", or one whose code is not four decimal digits.
std::optional<Frame> parseFrame(const QByteArray &bytes);

// The receive side's buffer: blocks go in as they arrive, whole frames come out in order.
// What has no terminator yet waits for the next block. The buffer is capped: a peer that
// sends more than the cap without a terminator overflows it.
class FrameBuffer
{
public:
    explicit FrameBuffer(qsizetype capBytes = kDefaultCapBytes) : m_cap(capBytes) {}
    static constexpr qsizetype kDefaultCapBytes = 1024 * 1024;

    void append(const QByteArray &block) { m_bytes += block; }
    // The bytes before the next terminator, taken out of the buffer with it; nothing when
    // no terminator is waiting.
    std::optional<QByteArray> takeFrameBytes();
    // More bytes than the cap are waiting; asked once every frame has been taken, so
    // they hold no terminator.
    bool overflowed() const;
    void clear() { m_bytes.clear(); }
    qsizetype size() const { return m_bytes.size(); }

private:
    QByteArray m_bytes;
    qsizetype m_cap;
    qsizetype m_scanned = 0; // bytes already known to hold no terminator
};

// A received block as the trace shows it: Windows-1252 text with every byte 255 written
// as "-CHR(255)-".
QString traceText(const QByteArray &block);

// What a status text says; each field is set only when the text says it.
struct Status
{
    std::optional<bool> loggingData;
    std::optional<QString> mode;
    std::optional<bool> published;
};
// Tests the status text for its phrases in a fixed order, case-sensitive, anywhere in it;
// a later phrase overrides an earlier one for the same field.
Status parseStatus(const QString &text);

} // namespace TrendmillAdminProtocol
