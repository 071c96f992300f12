// A number beyond every double, from a client or in a definition, reaches HL_Control_Point_1
// as its own process with the serial driver program and a stand-in rotator: it is refused
// with the reason, and nothing moves or changes, as for any other number out of range.
#include "RoadDevices.h"
#include "RoadProcesses.h"

#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Road;

namespace {

QString writeDish(const QString &name, const QString &deviceIni, const QString &azTimeout, int port)
{
    const QString folder = Platform::programPath(QStringLiteral("Telescopes"));
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".TDF");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QStringLiteral("NAME = %1\r\nIP = 127.0.0.1\r\nPORT = %2\r\n"
                           "ALLOWAZFLIP = False\r\nAZERR = 0.5\r\nELERR = 0.5\r\nELMIN = 0\r\n"
                           "ELRANGE = 90\r\nAZMIN = 0\r\nAZRANGE = 360\r\nMOTORSEQUENCE = 1\r\n"
                           "AZTIMEOUT = %3\r\nELTIMEOUT = 30\r\nLATITUDE = 52.5\r\n"
                           "LONGITUDE = 355.25\r\nPARKAZ = 180\r\nPARKEL = 80\r\nDELAY = 0\r\n"
                           "DEVICEINI = %4\r\nDRIVER = Serial_Axis_Driver\r\n")
                .arg(name)
                .arg(port)
                .arg(azTimeout, deviceIni)
                .toLatin1());
    return path;
}

QStringList azimuthCommands(const SerialRotator &rotator)
{
    QStringList out;
    for (const QByteArray &c : rotator.commands) {
        if (c.startsWith("AZ"))
            out << QString::fromLatin1(c);
    }
    return out;
}

} // namespace

TEST(NumbersBeyondDouble, AreRefusedFromTheClientAndInADefinition)
{
    SerialRotator rotator;
    ASSERT_TRUE(rotator.ok()) << "no pseudo-terminal here";
    rotator.axes.speed = 20;
    rotator.axes.place(150, 20);
    ControlPointProcess cp;
    QString why;
    ASSERT_TRUE(cp.start(
        writeDish(QStringLiteral("Dish"), rotator.deviceIni(200), QStringLiteral("30"), cp.port),
        &why))
        << kCPToDriver << why.toStdString();
    LineClient client(cp.port);
    ASSERT_TRUE(client.logOn()) << kClientToCP << client.lines.join(u'\n').toStdString();

    // Past the long double's range as well: once such a text read as 0, and the antenna
    // turned from 150 to 0 and the site moved to the equator.
    qsizetype from = client.lines.size();
    for (const char *line : {"AZIMUTH:1e5000", "AZIMUTH:-1e4933", "LATITUDE:1e4933"})
        client.send(QString::fromLatin1(line));
    client.send(QStringLiteral("LATITUDE?"));
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("LATITUDE:"), 20000, from))
        << kBack << client.lines.mid(from).join(u'\n').toStdString();
    const QStringList answers = client.lines.mid(from);
    for (const char *message :
         {"MSG:AZIMUTH out of range: 1e5000 (allowed -360 to 720)",
          "MSG:AZIMUTH out of range: -1e4933 (allowed -360 to 720)",
          "MSG:LATITUDE out of range: 1e4933 (allowed -90 to 90)", "LATITUDE:  52.5"})
        EXPECT_TRUE(answers.contains(QString::fromLatin1(message)))
            << message << "\n--- answers:\n"
            << answers.join(u'\n').toStdString();

    // A move the client may ask for goes to the rotator, and it is the first and only one.
    client.send(QStringLiteral("AZIMUTH:160"));
    ASSERT_TRUE(waitFor([&] { return rotator.commands.contains("AZ160.0"); }, 30000))
        << kDriverToDevice << rotator.received.right(600).toStdString();
    for (const QString &command : azimuthCommands(rotator))
        EXPECT_EQ(command, QStringLiteral("AZ160.0"));

    // A definition whose time-out is beyond every double is not loaded, as one of 1e300.
    writeDish(QStringLiteral("Wild"), rotator.deviceIni(200), QStringLiteral("1e5000"), cp.port);
    from = client.lines.size();
    client.send(QStringLiteral("TELESCOPENAME:Wild"));
    ASSERT_TRUE(
        client.waitForPrefix(QStringLiteral("MSG: There was an error loading"), 20000, from))
        << kBack << client.lines.mid(from).join(u'\n').toStdString();
    const QStringList load = client.lines.mid(from);
    EXPECT_TRUE(load.filter(QStringLiteral("There was an error loading"))
                    .first()
                    .contains(QStringLiteral(" | AZTIMEOUT out of range: 1e5000 (allowed 0 to "
                                             "86400) | ")))
        << load.join(u'\n').toStdString();
    EXPECT_FALSE(load.contains(QStringLiteral("TELESCOPENAME:Wild")))
        << load.join(u'\n').toStdString();
}
