// The telescope status list and its automation log file in a temporary folder.
#include "telescope/StatusLog.h"

#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Horizel;

namespace {

// The log takes its clock, date pattern and closing state through lambdas, and the tests change
// keep and logFile after it is built, so a test steers it by assigning to the fixture's members
// between two calls.
class StatusLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(Platform::programPath(QStringLiteral("TelescopeLogs")));
        logFile = Platform::programPath(QStringLiteral("TelescopeLogs/2412141530_000000.alg"));
    }
    QByteArray logBytes() const
    {
        // A missing file reads as empty bytes too, so tests that care whether it is there ask
        // QFile::exists.
        QFile f(logFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Fixed and in UTC, so the expected stamps don't depend on when or in which time zone the test
    // runs.
    QDateTime now{QDate(2024, 12, 14), QTime(15, 30, 45), Qt::UTC};
    QString dateFormat = QStringLiteral("MM/DD/YYYY");
    bool closing = false;
    bool keep = true;
    QString logFile;
    Platform::ScriptedPrompter prompts;
    // Stays the last member: members are built in the order they are declared, and this one is
    // handed those above it.
    StatusLog log{[this] { return now; }, [this] { return dateFormat; }, [this] { return closing; },
                  keep, logFile};
};

} // namespace

TEST_F(StatusLogTest, LinesAndDateLinesInListAndLog)
{
    log.ROT_Stat_Add(QStringLiteral("Connecting to: Dish"));
    now = now.addSecs(5);
    log.ROT_Stat_Add(QStringLiteral("Sending Password."));
    EXPECT_EQ(log.entries(), (QStringList{"Date (MM/DD/YYYY) 12/14/2024", "15:30:45  Connecting to: Dish",
                                          "15:30:50  Sending Password."}));
    // The selection is a zero-based index and follows the newest entry: 2 of three.
    EXPECT_EQ(log.selected(), 2);
    // Across UT midnight a new date line comes first, in the window's pattern.
    dateFormat = QStringLiteral("DD/MM/YYYY");
    now = QDateTime(QDate(2024, 12, 15), QTime(0, 0, 1), Qt::UTC);
    log.ROT_Stat_Add(QStringLiteral("Initial data received."));
    EXPECT_EQ(log.entries().mid(3),
              (QStringList{"Date (DD/MM/YYYY) 15/12/2024", "00:00:01  Initial data received."}));
    // In the file each line, date lines included, starts with a yyMMdd_HHmmss stamp and ends in CR
    // LF, while the list shows the bare time before messages only.
    EXPECT_EQ(logBytes(), QByteArray("241214_153045   Date (MM/DD/YYYY) 12/14/2024\r\n"
                                     "241214_153045   Connecting to: Dish\r\n"
                                     "241214_153050   Sending Password.\r\n"
                                     "241215_000001   Date (DD/MM/YYYY) 15/12/2024\r\n"
                                     "241215_000001   Initial data received.\r\n"));
    EXPECT_TRUE(prompts.messages().isEmpty());
}

TEST_F(StatusLogTest, TrimsTo400AfterThe501st)
{
    // 499 messages and the date line before the first make 500 entries, which is still not
    // trimmed.
    for (int i = 0; i < 499; ++i)
        log.ROT_Stat_Add(QStringLiteral("line %1").arg(i));
    ASSERT_EQ(log.entries().size(), 500);
    log.ROT_Stat_Add(QStringLiteral("newest"));
    EXPECT_EQ(log.entries().size(), 400);
    EXPECT_EQ(log.entries().last(), "15:30:45  newest");
    EXPECT_EQ(log.selected(), 399);
    EXPECT_EQ(log.entries().first(), "15:30:45  line 100");
}

TEST_F(StatusLogTest, KeepOptionEraseAndClear)
{
    keep = false;
    log.ROT_Stat_Add(QStringLiteral("not logged"));
    EXPECT_FALSE(QFile::exists(logFile));
    log.mnuKeepAlogs_Click();
    EXPECT_TRUE(keep);
    EXPECT_EQ(Platform::GetSetting(QStringLiteral("Horizel1"), QStringLiteral("Settings"),
                                   QStringLiteral("KeepAlogs")),
              "True");
    log.ROT_Stat_Add(QStringLiteral("logged"));
    // The day's date line went to the list alone while logging was off, and turning it on doesn't
    // repeat it in the file.
    EXPECT_EQ(logBytes(), QByteArray("241214_153045   logged\r\n"));

    log.mnuEraseLogFile_Click();
    EXPECT_FALSE(QFile::exists(logFile));
    log.mnuEraseLogFile_Click(); // nothing to erase: still quiet
    // The next line makes the file anew.
    log.ROT_Stat_Add(QStringLiteral("again"));
    EXPECT_EQ(logBytes(), QByteArray("241214_153045   again\r\n"));

    // Clearing keeps the day: no new date line on the same day.
    log.mnuClearTelescopeMessages_Click();
    EXPECT_TRUE(log.entries().isEmpty());
    log.ROT_Stat_Add(QStringLiteral("after clear"));
    EXPECT_EQ(log.entries(), QStringList{"15:30:45  after clear"});

    // A closing window adds nothing.
    closing = true;
    log.ROT_Stat_Add(QStringLiteral("closing"));
    EXPECT_EQ(log.entries().size(), 1);
    EXPECT_TRUE(prompts.messages().isEmpty());
}

TEST_F(StatusLogTest, UnwritableLogIsReportedPerLine)
{
    logFile = Platform::programPath(QStringLiteral("NoSuchFolder/x.alg"));
    log.ROT_Stat_Add(QStringLiteral("one"));
    // The date line and the message each fail once; the list is unaffected.
    ASSERT_EQ(prompts.messages().size(), 2);
    // Only the start is compared, which leaves the rest of the message free.
    EXPECT_TRUE(prompts.messages().at(0).startsWith(
        "There was a error saving the automation log:\r\n" + logFile));
    EXPECT_EQ(log.entries().size(), 2);
}
