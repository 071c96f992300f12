// Cutting a client's text into command lines.
#include "control_point/CommandLines.h"

#include <QStringList>

#include <gtest/gtest.h>

using ControlPoint::CommandLineBuffer;

namespace {

QStringList takeAll(CommandLineBuffer &b)
{
    QStringList out;
    QString line;
    while (b.takeLine(&line))
        out << line;
    return out;
}

} // namespace

TEST(CommandLines, Cutting)
{
    const struct
    {
        QStringList readings;
        QStringList lines;
        QString left;
    } cases[] = {
        // Two lines in one reading, in order.
        {{"STATUS?\r\nAZIMUTH?\r\n"}, {"STATUS?", "AZIMUTH?"}, ""},
        // A line split over readings is served once, when its CR comes.
        {{"AZIM", "UTH?\r\n"}, {"AZIMUTH?"}, ""},
        // A CR alone ends a line.
        {{"STATUS?\r"}, {"STATUS?"}, ""},
        // Blank lines, leading blanks and control characters vanish.
        {{"\r\n  \r\n\t STATUS?\r\n"}, {"STATUS?"}, ""},
        // A remainder of one character (the next line's first letter) is kept.
        {{"STATUS?\r\nA", "ZIMUTH?\r\n"}, {"STATUS?", "AZIMUTH?"}, ""},
        // Text after the last CR waits for the next reading.
        {{"TRA:12.5\r\nTDEC:-5"}, {"TRA:12.5"}, "TDEC:-5"},
        // A buffer of fewer than three characters loses its line.
        {{"A\r"}, {}, ""},
    };
    for (const auto &c : cases) {
        CommandLineBuffer b;
        QStringList got;
        for (const QString &r : c.readings) {
            b.append(r);
            got += takeAll(b);
        }
        EXPECT_EQ(got, c.lines) << c.readings.join("|").toStdString();
        EXPECT_EQ(b.text(), c.left) << c.readings.join("|").toStdString();
    }
}

TEST(CommandLines, OversizeLinesAreDroppedAndTheNextServed)
{
    CommandLineBuffer b;
    const QString huge(CommandLineBuffer::kMaxLineChars + 10, QLatin1Char('x'));
    // Whole in one reading.
    b.append(huge + "\r\nSTATUS?\r\n");
    EXPECT_EQ(takeAll(b), QStringList{"STATUS?"});
    // Spread over readings, its CR still to come.
    b.append(huge);
    b.append("yyyy");
    EXPECT_TRUE(b.text().isEmpty());
    b.append("zz\r\nAZIMUTH?\r\n");
    EXPECT_EQ(takeAll(b), QStringList{"AZIMUTH?"});
    EXPECT_EQ(b.droppedLines(), 2);
    // A line at the limit is served.
    const QString longest =
        "NAME:" + QString(CommandLineBuffer::kMaxLineChars - 5, QLatin1Char('n'));
    b.append(longest + "\r\n");
    EXPECT_EQ(takeAll(b), QStringList{longest});
}
