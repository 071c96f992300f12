// The updater's command line, the saved file's name and the elapsed-time text.
#include "updater/FormUpdater.h"
#include "updater/UpdateDownload.h"
#include "updater/UpdaterCommandLine.h"

#include "QtPrinting.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <limits>

namespace {

// One row of the ProcessCmd table: line goes in, and the other three members are compared with
// DownloadURL, ExpectedLength and lengthGiven of the result. Use "" for a missing address, not a
// null pointer, because url is compared with a std::string.
struct CmdCase
{
    const char *line;
    const char *url;
    std::int32_t length;
    // Tells an absent length from one that was given but reads as zero: "|L abc" gives 0 with
    // true, "|U a" gives 0 with false.
    bool lengthGiven;
};

} // namespace

TEST(UpdaterCommandLine, ItemsAreReadAsTheMainProgramAndOlderSendersWriteThem)
{
    // The rows go through ParseCmd's rules together: "|U a||L 5" yields a, then an item with no
    // letter, and the |L after it is not reached, so the length stays 0 and counts as not given.
    // The row with 99999999999 pins that a number too large for 32 bits stops at the top value and
    // does not wrap round.
    const CmdCase cases[] = {
        {"|U http://h/files/setup.exe", "http://h/files/setup.exe", 0, false},
        {"   |U   http://h/x.exe   ", "http://h/x.exe", 0, false},
        {"|U http://h/a.exe |L 900", "http://h/a.exe", 900, true},
        {"junk before |U a |U b", "b", 0, false}, // a later item replaces
        {"|X foo |U a", "a", 0, false},           // another letter is ignored
        {"|u http://h/a.exe", "", 0, false},      // letters are upper case
        {"||U http://h/a.exe", "", 0, false},     // an empty first item ends it
        {"|U a | |U b", "a", 0, false},           // a blank item ends it
        {"|U a||L 5", "a", 0, false},             // two bars in a row end it
        {"|U a|", "a", 0, false},                 // a bar at the very end
        {"|U", "", 0, false},                     // no blank: no parameter
        {"no bar at all", "", 0, false},
        {"|L 2.5", "", 2, true}, // half-way rounds to even
        {"|L 3.5", "", 4, true},
        {"|L 900 bytes", "", 900, true}, // the number at its start
        {"|L abc", "", 0, true},
        {"|L -7", "", -7, true},
        {"|L 99999999999", "", std::numeric_limits<std::int32_t>::max(), true},
        {"|U http://h/a b.exe", "http://h/a b.exe", 0, false}, // blanks inside are kept
    };
    for (const CmdCase &c : cases) {
        // Names the failing command line in the output, since all rows share the same three
        // checks.
        SCOPED_TRACE(c.line);
        const auto cmd = UpdaterCommandLine::ProcessCmd(QString::fromLatin1(c.line));
        EXPECT_EQ(cmd.DownloadURL.toStdString(), c.url);
        EXPECT_EQ(cmd.ExpectedLength, c.length);
        EXPECT_EQ(cmd.lengthGiven, c.lengthGiven);
    }
}

TEST(UpdaterCommandLine, ParseCmdLeavesEveryLaterItemInTheRest)
{
    // ParseCmd takes one item off the front of its argument and changes it in place. Here "lead "
    // is dropped, U and the trimmed address are returned, and the rest starts at the next bar, so
    // the same call can simply be repeated.
    QString rest = QStringLiteral("lead |U  http://h/a.exe  |L 5 |Q");
    auto item = UpdaterCommandLine::ParseCmd(rest);
    EXPECT_EQ(item.letter, QStringLiteral("U"));
    EXPECT_EQ(item.param, QStringLiteral("http://h/a.exe"));
    EXPECT_EQ(rest, QStringLiteral("|L 5 |Q"));
    item = UpdaterCommandLine::ParseCmd(rest);
    EXPECT_EQ(item.letter, QStringLiteral("L"));
    EXPECT_EQ(item.param, QStringLiteral("5"));
    item = UpdaterCommandLine::ParseCmd(rest);
    EXPECT_EQ(item.letter, QStringLiteral("Q"));
    EXPECT_TRUE(item.param.isEmpty());
    // An empty letter is the end mark a loop over the items has to stop at. An empty parameter is
    // not, as the |Q item just before shows.
    EXPECT_TRUE(UpdaterCommandLine::ParseCmd(rest).letter.isEmpty());
}

TEST(UpdaterCommandLine, TheWindowShowsTheAddressAndTheAnnouncedLength)
{
    // The labels are filled while the form is being built, so they can be read without showing the
    // window or pressing a button.
    FormUpdater plain(QStringLiteral("|U http://h/files/setup.exe"));
    EXPECT_EQ(plain.LBLFile->text(), QStringLiteral("http://h/files/setup.exe"));
    EXPECT_EQ(plain.LBLProg->text(), QString());

    FormUpdater withLength(QStringLiteral("|U http://h/files/setup.exe |L 900"));
    // The two blanks are meant: the place before the digits is kept for a sign, so 900 gives a
    // blank there and -5, further down, gives its minus.
    EXPECT_EQ(withLength.LBLProg->text(), QStringLiteral(" Length  900"));
    EXPECT_EQ(withLength.ExpectedLength, 900);

    // A lower-case letter is not an item, so the form has no address and its label keeps the
    // standing text.
    FormUpdater none(QStringLiteral("|u http://h/files/setup.exe"));
    EXPECT_EQ(none.LBLFile->text(), QStringLiteral("Download File"));
    EXPECT_TRUE(none.DownloadURL.isEmpty());
    EXPECT_EQ(UpdaterCommandLine::LengthText(-5), QStringLiteral(" Length -5"));
}

TEST(UpdaterFileName, TheNameAfterTheLastSeparatorAndOnlySafeOnes)
{
    using UpdateDownload::DownloadFileName;
    using UpdateDownload::isSafeFileName;
    EXPECT_EQ(DownloadFileName(QStringLiteral("http://h/files/setup.exe")),
              QStringLiteral("setup.exe"));
    // An address that ends in a separator has nothing after it; the empty name that results is
    // among those isSafeFileName refuses below.
    EXPECT_EQ(DownloadFileName(QStringLiteral("http://h/files/")), QString());
    // The backslash counts as a separator as well, so the name is cut after whichever of the two
    // comes last.
    EXPECT_EQ(DownloadFileName(QStringLiteral("http://h/a\\b.exe")), QStringLiteral("b.exe"));
    EXPECT_EQ(DownloadFileName(QStringLiteral("setup.exe")), QStringLiteral("setup.exe"));

    // Refused are names that are empty, that mean a folder, that hold a separator or that hold a
    // control character (here line feed and 0x7f). The name is joined to the update folder, so
    // such a name could point somewhere other than a file in it.
    for (const char *bad : {"", ".", "..", "a/b", "a\\b", "x\ny", "x\x7f"})
        EXPECT_FALSE(isSafeFileName(QString::fromLatin1(bad))) << bad;
    // The two dots are refused as a whole name, not as a beginning, so "..x" passes. A query stays
    // part of the name, as in "get?x=1".
    for (const char *good : {"setup.exe", "get?x=1", "..x", "a b.run"})
        EXPECT_TRUE(isSafeFileName(QString::fromLatin1(good))) << good;
}

TEST(UpdaterElapsedTime, HoursMinutesSeconds)
{
    EXPECT_EQ(UpdateDownload::ElapsedText(65), QStringLiteral("00:01:05"));
    // 3725 seconds are 3600 + 120 + 5, so each of the three places gets a value of its own and a
    // swapped pair would show.
    EXPECT_EQ(UpdateDownload::ElapsedText(3725), QStringLiteral("01:02:05"));
    EXPECT_EQ(UpdateDownload::ElapsedText(0), QStringLiteral("00:00:00"));
    // A start time later than the present gives a negative span; it is shown as zero and not with
    // minus signs.
    EXPECT_EQ(UpdateDownload::ElapsedText(-3), QStringLiteral("00:00:00"));
}
