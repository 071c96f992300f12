// The administration protocol's pure parts: frames, the receive buffer, the trace form of
// a block and the status phrases.
#include "admin_control/TrendmillAdminProtocol.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

namespace Proto = TrendmillAdminProtocol;

// Payload bytes are not escaped. In the last case the payload is itself a whole frame, so the
// result ends in two 255 bytes, which a FrameBuffer would take as the end of one frame and then an
// empty one.
TEST(AdminProtocol, FramesAreMarkerCodePayloadAndByte255)
{
    EXPECT_EQ(Proto::frame(5010), QByteArray("^^5010\xFF"));
    EXPECT_EQ(Proto::frame(5002, "C:\\P\\drift.tmp"), QByteArray("^^5002C:\\P\\drift.tmp\xFF"));
    // A payload holding a byte 255 goes out unchanged.
    EXPECT_EQ(Proto::frame(5001, "^^50200Azimuth\xFF"), QByteArray("^^5001^^50200Azimuth\xFF\xFF"));
}

// The input is a frame without its closing byte 255, the form in which takeFrameBytes hands it
// over.
TEST(AdminProtocol, OnlyWellFormedFramesAreRead)
{
    struct Case
    {
        QByteArray bytes;
        bool ok;
        int code;
        QByteArray payload;
    };
    // The 1003 case gives its length, 6 + 2 = 8, because a plain C string would end at the zero
    // byte and lose the payload. Code and payload are compared only where ok is true.
    const Case cases[] = {
        {"^^1004", true, 1004, ""}, // marker and code alone: 6 characters
        {"^^1010Is Running", true, 1010, "Is Running"},
        {QByteArray("^^1003\x00\xE9", 8), true, 1003, QByteArray("\x00\xE9", 2)},
        {"^^100", false, 0, ""},  // three digits: too short
        {"", false, 0, ""},       // the empty frame of two terminators
        {"xx1004", false, 0, ""}, // six characters without the marker
        {"^ 1004", false, 0, ""},
        {"^^10a4", false, 0, ""}, // a code that is not four digits
        {"^^-104", false, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        const auto frame = Proto::parseFrame(c.bytes);
        // An ASSERT, since the lines below dereference the optional.
        ASSERT_EQ(frame.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(frame->code, c.code);
            EXPECT_EQ(frame->payload, c.payload);
        }
    }
}

TEST(AdminProtocol, TheBufferJoinsSplitFramesAndSplitsJoinedOnes)
{
    Proto::FrameBuffer buffer(64);
    buffer.append("^^10");
    EXPECT_FALSE(buffer.takeFrameBytes());
    buffer.append("10Is Run");
    EXPECT_FALSE(buffer.takeFrameBytes());
    // One block with the end of the first frame, an empty frame, a whole 1004 and the start of a
    // 1003; they must come out in that order.
    buffer.append("ning\xFF\xFF^^1004\xFF^^1003");
    EXPECT_EQ(buffer.takeFrameBytes(), QByteArray("^^1010Is Running"));
    // An empty frame is a present but empty value, distinct from the absent value that means no
    // complete frame is waiting.
    EXPECT_EQ(buffer.takeFrameBytes(), QByteArray()); // the empty frame
    EXPECT_EQ(buffer.takeFrameBytes(), QByteArray("^^1004"));
    EXPECT_FALSE(buffer.takeFrameBytes());
    EXPECT_EQ(buffer.size(), 6); // "^^1003" waits for its end
    EXPECT_FALSE(buffer.overflowed());

    // 6 bytes are waiting, so 58 more make 64, the cap given above. Only the 65th byte counts as
    // overflow.
    buffer.append(QByteArray(58, 'x'));
    EXPECT_FALSE(buffer.takeFrameBytes());
    EXPECT_FALSE(buffer.overflowed()); // exactly the cap
    buffer.append("x");
    EXPECT_TRUE(buffer.overflowed());
    buffer.clear();
    EXPECT_EQ(buffer.size(), 0);
}

TEST(AdminProtocol, TheTraceShowsByte255AsText)
{
    // 1 + 6 + 1 + 4 = 12 bytes. The unfinished frame at the end is shown as it stands.
    EXPECT_EQ(Proto::traceText(QByteArray("\xFF^^1001\xFF^^10", 12)),
              QStringLiteral("-CHR(255)-^^1001-CHR(255)-^^10"));
    // Bytes are read as Latin-1, where E9 is é; alone it would not be valid UTF-8.
    EXPECT_EQ(Proto::traceText("caf\xE9"), QStringLiteral("caf\u00E9"));
}

TEST(AdminProtocol, StatusPhrasesInTheirOrderLaterOnesWin)
{
    struct Case
    {
        const char *text;
        // No value means the text says nothing on the matter, which differs from false.
        std::optional<bool> logging;
        std::optional<QString> mode;
        std::optional<bool> published;
    };
    // "Connected As Client" alone gives "Client - Connected", but with "Client Mode" after it the
    // mode is "Client Mode". Contradicting phrases leave one result: stopped then running gives
    // true.
    const Case cases[] = {
        {"Chart Is Running in Server Mode, Is Published", true, QStringLiteral("Server Mode"),
         true},
        {"Chart Is Stopped, Stand Alone, Not Published", false, QStringLiteral("Stand Alone"),
         false},
        {"Connected As Client, Client Mode", std::nullopt, QStringLiteral("Client Mode"),
         std::nullopt},
        {"Not Connected to Server", std::nullopt, QStringLiteral("Client - Not Connected"),
         std::nullopt},
        {"Connected As Client", std::nullopt, QStringLiteral("Client - Connected"), std::nullopt},
        {"Is Stopped Is Running", true, std::nullopt, std::nullopt},
        {"Is Published Not Published", std::nullopt, std::nullopt, false},
        {"is running, server mode", std::nullopt, std::nullopt, std::nullopt}, // case counts
        {"", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Proto::Status s = Proto::parseStatus(QString::fromLatin1(c.text));
        EXPECT_EQ(s.loggingData, c.logging);
        EXPECT_EQ(s.mode, c.mode);
        EXPECT_EQ(s.published, c.published);
    }
}
