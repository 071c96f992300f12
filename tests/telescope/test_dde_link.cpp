// The DDE link's two item texts (the requested position as the telescope program reads
// it, the reported position it pokes) and the local server that serves them: request,
// poke, advise, refusals and a peer that sends nonsense.
#include "telescope/DdeLink.h"

#include "platform/Wait.h"

#include <QFileInfo>
#include <QLocalSocket>

#include <gtest/gtest.h>

using namespace Horizel;

TEST(DdeText, RequestedPositionFromTheMoveBoxes)
{
    const struct
    {
        const char *az;
        const char *alt;
        const char *item; // nullptr: no change
    } cases[] = {
        {"45", "30", "AZ045.0 EL30.0"},
        {"360", "0", "AZ360.0 EL00.0"},
        {"7", "5.5", "AZ007.0 EL05.5"},
        {"123.46", "89.96", "AZ123.5 EL90.0"},
        {" 12.5", "45", "AZ012.5 EL45.0"},
        {"0", "90", "AZ000.0 EL90.0"},
        {"361", "30", nullptr},
        {"45", "91", nullptr},
        {"-1", "30", nullptr},
        {"45", "-0.5", nullptr},
        {"360.04", "30", "AZ360.0 EL30.0"},
        // A text that is no number stays as it is; it counts as 0.
        {"AZ", "30", "AZAZ EL30.0"},
        {"", "", "AZ EL"},
        {"45", "12x", "AZ045.0 EL12x"},
        {"400x", "12", nullptr},
        // Past every double is out of range (it counted as 0 and went out as it stood).
        {"1e5000", "30", nullptr},
        {"45", "-1e4933", nullptr},
        {"45", "1e400x", nullptr},
    };
    for (const auto &c : cases) {
        const auto item = DdeText::trackingData(QString::fromLatin1(c.az), QString::fromLatin1(c.alt));
        if (!c.item)
            EXPECT_FALSE(item.has_value()) << c.az << " / " << c.alt;
        else
            EXPECT_EQ(item.value_or(QStringLiteral("<none>")), QString::fromLatin1(c.item))
                << c.az << " / " << c.alt;
    }
}

TEST(DdeText, ReportedPositionTexts)
{
    const struct
    {
        const char *poked;
        const char *az;
        const char *el;
    } cases[] = {
        {"AZ123.4 EL45.6", "123.4", "45.6"},
        {"AZ 123.4 EL 45.6", "", ""},
        {"AZ123.4", "123.4", ""},
        {"EL10", "", "10"},
        {"EL10 AZ20", "20", "10"},
        {"AZ-5.0 EL-1", "-5.0", "-1"},
        {"nothing", "", ""},
        {"AZxyz ELabc", "xyz", "abc"},
    };
    for (const auto &c : cases) {
        const DdeText::ReportedPosition r = DdeText::reportedPosition(QString::fromLatin1(c.poked));
        EXPECT_EQ(r.az, QString::fromLatin1(c.az)) << c.poked;
        EXPECT_EQ(r.el, QString::fromLatin1(c.el)) << c.poked;
    }
}

namespace {

// A peer of the link: sends lines, collects the lines it gets back.
class Peer
{
public:
    explicit Peer(const QString &path)
    {
        socket.connectToServer(path);
        connected = socket.waitForConnected(10000);
        QObject::connect(&socket, &QLocalSocket::readyRead, [this] {
            buffer += socket.readAll();
            qsizetype end;
            while ((end = buffer.indexOf('\n')) >= 0) {
                lines.append(QString::fromUtf8(buffer.left(end)));
                buffer.remove(0, end + 1);
            }
        });
    }
    void send(const QByteArray &line)
    {
        socket.write(line + '\n');
        socket.flush();
    }
    // Waits for the n-th line (from 1) and gives it.
    QString line(int n)
    {
        Platform::waitUntil([&] { return lines.size() >= n; }, 10000);
        return lines.value(n - 1, QStringLiteral("<nothing>"));
    }
    bool closedByServer()
    {
        Platform::waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; },
                            10000);
        return socket.state() == QLocalSocket::UnconnectedState;
    }

    QLocalSocket socket;
    bool connected = false;
    QByteArray buffer;
    QStringList lines;
};

} // namespace

TEST(DdeLinkServer, RequestPokeAndAdviseOnTheWindowsSocket)
{
    DdeLink link;
    QString tracking = QStringLiteral("AZ045.0 EL30.0");
    QStringList poked;
    link.addItem(QStringLiteral("TrackingData"), [&] { return tracking; });
    link.addItem(QStringLiteral("ReportALTAZ"), [] { return QString(); },
                 [&](const QString &text) {
                     poked.append(text);
                     return text != QLatin1String("refuse me");
                 });
    QString error;
    ASSERT_TRUE(link.listen(QStringLiteral("main_000000"), &error)) << error.toStdString();
    EXPECT_EQ(link.path(), DdeLink::serverPath(QStringLiteral("main_000000")));
    EXPECT_TRUE(link.path().endsWith(QStringLiteral(".main_000000.Form1")));
    // Only this user may use the socket.
    EXPECT_FALSE(QFileInfo(link.path()).permissions() &
                 (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup |
                  QFileDevice::WriteGroup));

    Peer a(link.path());
    ASSERT_TRUE(a.connected);
    a.send("REQUEST TrackingData");
    EXPECT_EQ(a.line(1), QStringLiteral("DATA TrackingData AZ045.0 EL30.0"));
    a.send("POKE ReportALTAZ AZ123.4 EL45.6\r");
    EXPECT_EQ(a.line(2), QStringLiteral("ACK POKE ReportALTAZ"));
    ASSERT_EQ(poked.size(), 1);
    EXPECT_EQ(poked[0], QStringLiteral("AZ123.4 EL45.6"));
    a.send("POKE ReportALTAZ refuse me");
    EXPECT_EQ(a.line(3), QStringLiteral("ERROR The poke of ReportALTAZ was refused."));
    a.send("POKE TrackingData AZ000.0 EL00.0");
    EXPECT_EQ(a.line(4), QStringLiteral("ERROR The item TrackingData takes no poke."));
    a.send("REQUEST Nothing");
    EXPECT_EQ(a.line(5), QStringLiteral("ERROR No item Nothing."));
    a.send("EXECUTE [shutdown]");
    EXPECT_EQ(a.line(6), QStringLiteral("ERROR Unknown command."));
    EXPECT_EQ(tracking, QStringLiteral("AZ045.0 EL30.0"));

    // Advise: only the peers that asked get the changes, until they unadvise.
    Peer b(link.path());
    ASSERT_TRUE(b.connected);
    b.send("ADVISE TrackingData");
    EXPECT_EQ(b.line(1), QStringLiteral("ACK ADVISE TrackingData"));
    tracking = QStringLiteral("AZ090.0 EL10.0");
    link.itemChanged(QStringLiteral("TrackingData"));
    EXPECT_EQ(b.line(2), QStringLiteral("DATA TrackingData AZ090.0 EL10.0"));
    b.send("UNADVISE TrackingData");
    EXPECT_EQ(b.line(3), QStringLiteral("ACK UNADVISE TrackingData"));
    tracking = QStringLiteral("AZ100.0 EL10.0");
    link.itemChanged(QStringLiteral("TrackingData"));
    b.send("REQUEST TrackingData");
    EXPECT_EQ(b.line(4), QStringLiteral("DATA TrackingData AZ100.0 EL10.0"));
    EXPECT_EQ(a.lines.size(), 6) << "a never advised";

    // A peer that never ends its line is cut off; the others go on.
    Peer c(link.path());
    ASSERT_TRUE(c.connected);
    c.socket.write(QByteArray(DdeLink::kMaxLine + 10, 'x'));
    c.socket.flush();
    EXPECT_TRUE(c.closedByServer());
    a.send("REQUEST TrackingData");
    EXPECT_EQ(a.line(7), QStringLiteral("DATA TrackingData AZ100.0 EL10.0"));

    link.close();
    EXPECT_FALSE(link.isListening());
    EXPECT_FALSE(QFileInfo::exists(DdeLink::serverPath(QStringLiteral("main_000000"))));
}
