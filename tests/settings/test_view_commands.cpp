// Load View and Save View with scripted dialogs.
#include "FakeHost.h"
#include "settings/ViewCommands.h"

#include "astro/DateTimeValue.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "views/ViewFile.h"

#include <QDir>
#include <QFile>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// The tests read the settings store directly, so these two names must match the ones the view
// commands write under.
const QString kApp = QStringLiteral("Horizel1");
const QString kSection = QStringLiteral("Settings");

// The folder is made on demand, so a test can write its own files there before running a command.
// The result has no trailing slash, while the dialog folder and the stored SaveViewDir do have
// one.
QString viewsFolder()
{
    const QString folder = Platform::programFolder() + "/Views";
    QDir().mkpath(folder);
    return folder;
}

// A fresh ViewRecord already holds one label at index 0, so the label added here, or by a test,
// lands at index 1. With no text the record keeps just that first label.
ViewRecord datedView(double viewDate, const QString &labelText = {})
{
    ViewRecord v;
    v.ViewDate = viewDate;
    v.RA1 = 23.99999;
    v.Dec1 = 90;
    v.Dec2 = -90;
    v.RealTime = kFlagTrue;
    if (!labelText.isEmpty()) {
        ObjectLabel l;
        l.Text = labelText;
        v.Labels.append(l);
    }
    return v;
}

// A file that can't be opened reads as empty bytes, the same as an empty file, so compare the
// result with content that isn't empty.
QByteArray readRaw(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ViewCommands, ProposedNameIsTheViewDate)
{
    // The name is two digits each for year, month, day, hour and minute: 26 07 15 12 30.
    const double date = DateTimeValue::fromParts(2026, 7, 15, 12, 30, 0);
    EXPECT_EQ(ViewCommands::proposedViewFileName(date), QStringLiteral("2607151230.hlv"));
}

TEST(ViewCommands, SaveWritesTheViewOnShowUnderTheChosenName)
{
    Platform::ScriptedPrompter prompts;
    const QString path = viewsFolder() + "/x.hlv";
    // Answers are queued before the command runs, because the command asks for them while it
    // works.
    prompts.answer(path);
    ViewSet views;
    // Views 0 and 3 differ on purpose. The proposed name comes from the date of view 0, while the
    // bytes written are those of view 3, the one on show.
    views.Views[0] = datedView(DateTimeValue::fromParts(2026, 7, 15, 12, 30, 0));
    views.Views[3] = datedView(46000.25, QStringLiteral("shown"));
    views.CurrentView = 3;
    ViewCommands::mnuSaveView(views);

    // ASSERT stops the test here if nothing was asked, since the next lines index the first
    // prompt.
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, QStringLiteral("Save the Current View"));
    EXPECT_EQ(prompts.asked[0].title, Platform::programFolder() + "/Views/");
    EXPECT_EQ(prompts.asked[0].extra, QStringLiteral("2607151230.hlv"));
    EXPECT_EQ(readRaw(path), ViewFile::encode(views.Views[3]));
    // The folder of the chosen file is remembered, with its trailing slash.
    EXPECT_EQ(Platform::GetSetting(kApp, kSection, "SaveViewDir"), viewsFolder() + "/");
    EXPECT_TRUE(prompts.messages().isEmpty());
}

// A name is refused in two ways: too short ends silently, a wrong extension gives a message.
// Surrounding spaces are trimmed before the file is named.
TEST(ViewCommands, SaveChecksTheName)
{
    const struct
    {
        const char *name;
        bool written;
        bool message;
    } cases[] = {
        // Shorter than 5 characters: ignored.
        {"a.hl", false, false},
        // Five are enough.
        {"x.hlv", true, false},
        // A wrong extension is told.
        {"view.txt", false, true},
        // Any letter case.
        {"VIEW.HLV", true, false},
        {"  spaced.hlv  ", true, false},
        // The dialog's default extension.
        {"noext", true, false},
    };
    for (const auto &c : cases) {
        Platform::ScriptedPrompter prompts;
        // An absolute path would be longer than five characters through its folder alone. The
        // current directory belongs to the whole process and stays set after this test.
        const QString name = QString::fromLatin1(c.name);
        // Relative names keep the length rule visible.
        QDir::setCurrent(viewsFolder());
        prompts.answer(name);
        ViewSet views;
        views.Views[0] = datedView(46000.0);
        ViewCommands::mnuSaveView(views);
        // This repeats the expected naming: "noext" has no dot and becomes "noext.hlv", while
        // "a.hl" has one and stays as it is.
        QString written = name.trimmed();
        if (!written.contains('.'))
            written += ".hlv";
        EXPECT_EQ(QFile::exists(viewsFolder() + "/" + written), c.written) << c.name;
        EXPECT_EQ(prompts.messages(),
                  c.message ? QStringList{"You must save Horizel View files with the .hlv "
                                          "extension."}
                            : QStringList{})
            << c.name;
    }
}

TEST(ViewCommands, CancelledSaveDoesNothing)
{
    Platform::ScriptedPrompter prompts; // no answer: cancelled
    ViewSet views;
    ViewCommands::mnuSaveView(views);
    EXPECT_TRUE(prompts.messages().isEmpty());
    // The fallback "-" comes back only if SaveViewDir was not stored, so the check also needs a
    // store that no earlier save has filled.
    EXPECT_EQ(Platform::GetSetting(kApp, kSection, "SaveViewDir", "-"), QStringLiteral("-"));
}

TEST(ViewCommands, SavingOverALongerFileLeavesNoTail)
{
    Platform::ScriptedPrompter prompts;
    const QString path = viewsFolder() + "/long.hlv";
    {
        // The inner block closes the file, so its 9000 bytes are on disk before the command opens
        // the same path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(9000, 'L'));
    }
    prompts.answer(path);
    ViewSet views;
    views.Views[0] = datedView(46000.0);
    ViewCommands::mnuSaveView(views);
    // 1478 bytes is a whole view with only its first label. Without truncation the file would
    // still measure 9000.
    EXPECT_EQ(readRaw(path).size(), 1478);
}

// Nothing is saved that Load View would refuse: a view the program could not load (a
// place beyond the poles, a label the reader would leave out) is not written, the old
// file stays, and the message says which value.
TEST(ViewCommands, SaveWritesNothingLoadViewWouldRefuse)
{
    // The file is filled with "old" once, before both cases, so that content has to survive two
    // refused saves in a row.
    const QString path = viewsFolder() + "/kept.hlv";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    ObjectLabel huge;
    huge.PictureHeight = 2.0e6;
    ViewRecord beyondThePole = datedView(46000.0);
    beyondThePole.Latitude = 90.5;
    ViewRecord hugeLabel = datedView(46000.0);
    // The added label follows the one already in the record, which is why the message calls it
    // label 1.
    hugeLabel.Labels.append(huge);
    const struct
    {
        ViewRecord view;
        const char *why;
    } cases[] = {
        {beyondThePole, "Overflow (latitude out of range)"},
        {hugeLabel, "Overflow (label 1: picture size out of range)"},
    };
    for (const auto &c : cases) {
        Platform::ScriptedPrompter prompts;
        prompts.answer(path);
        ViewSet views;
        views.Views[0] = c.view;
        ViewCommands::mnuSaveView(views);
        EXPECT_EQ(readRaw(path), "old");
        ASSERT_EQ(prompts.messages().size(), 1);
        // The whole text is compared, including the two spaces before the error number. Load View
        // reports its failures in the same layout.
        EXPECT_EQ(prompts.messages()[0], "There was an error saving the view file:\n" + path +
                                             "\n" + c.why + "\nErr #  6");
    }
    // The edges themselves are written and load back.
    ViewRecord edges = datedView(46000.0);
    // Limits are inclusive, and picture sizes may be negative down to the same magnitude. The
    // label is reused, so its height of 2.0e6 has to be replaced first.
    edges.Latitude = -90;
    edges.Longitude = 360;
    huge.PictureHeight = ObjectLabel::kMaxPictureSize;
    huge.PictureWidth = -ObjectLabel::kMaxPictureSize;
    huge.X = ObjectLabel::kMaxCoordinate;
    huge.ScriptInterval = ObjectLabel::kMaxScriptInterval;
    edges.Labels.append(huge);
    Platform::ScriptedPrompter prompts;
    prompts.answer(path);
    ViewSet views;
    views.Views[0] = edges;
    ViewCommands::mnuSaveView(views);
    EXPECT_TRUE(prompts.messages().isEmpty());
    ViewRecord back;
    QStringList leftOut;
    // The reader can leave out a label and still succeed, so the return value alone is not enough.
    // The empty list and the label count show that both labels came back.
    ASSERT_TRUE(ViewFile::read(path, &back, nullptr, ViewFile::Check::WholeView, &leftOut));
    EXPECT_TRUE(leftOut.isEmpty());
    EXPECT_EQ(back.Labels.size(), 2);
    EXPECT_EQ(back.Labels.at(1).PictureHeight, ObjectLabel::kMaxPictureSize);
}

// A label character the file cannot hold (in any text of any label) is named before the
// view is saved: No writes nothing and leaves the old file, Yes saves what the file can
// hold. A view whose labels fit asks nothing.
TEST(ViewCommands, SaveNamesTheLabelCharactersTheFileCannotHold)
{
    const QString path = viewsFolder() + "/signal.hlv";
    ObjectLabel signal;
    // Windows-1252 has codes for ñ and é but not for Ω, so only Ω should be named from this text.
    signal.Text = QString::fromUtf8("Señal Ω café");
    ObjectLabel linked;
    linked.Text = QStringLiteral("plain");
    // Ω occurs again here, in a link instead of a text, and ж is new. The message names each
    // character once, in the order first met: Ωж.
    linked.Link = QString::fromUtf8("https://example.invalid/Ω/ж");
    ViewSet views;
    views.Views[0] = datedView(46000.0);
    // The list is replaced as a whole, so the plain label at index 0 has to be given by hand.
    views.Views[0].Labels = {ObjectLabel{}, signal, linked};
    for (const Platform::MsgResult answer : {Platform::MsgResult::No, Platform::MsgResult::Yes}) {
        {
            // Each round starts from "old" again, so the No round can show that the file was left
            // alone and the Yes round that it was replaced.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        Platform::ScriptedPrompter prompts;
        // The answers are used in order: first the file name, then the reply to the question about
        // the characters.
        prompts.answer(path).answer(answer);
        ViewCommands::mnuSaveView(views);
        ASSERT_EQ(prompts.messages().size(), 1);
        EXPECT_EQ(prompts.messages().at(0),
                  QString::fromUtf8("View files keep label text in the Windows-1252 code page, "
                                    "which has no code for: Ωж\r\n") +
                      path +
                      QStringLiteral("\r\nThe saved view will show \"?\" in their place in its "
                                     "labels.\r\n\r\nSave the view all the same?"));
        if (answer == Platform::MsgResult::No) {
            EXPECT_EQ(readRaw(path), "old");
            continue;
        }
        ViewRecord back;
        ASSERT_TRUE(ViewFile::read(path, &back));
        ASSERT_EQ(back.Labels.size(), 3);
        // One "?" stands for the one Ω, and the accented letters survive. Only the start is
        // compared, so whatever the reader returns after the text does not matter.
        EXPECT_TRUE(back.Labels.at(1).Text.startsWith(QString::fromUtf8("Señal ? café")));
    }
    views.Views[0].Labels = {ObjectLabel{}, linked};
    // The euro sign is not in Latin-1 but has a code in Windows-1252, so this view must be saved
    // without a question.
    views.Views[0].Labels[1].Link = QString::fromUtf8("Señal € café");
    Platform::ScriptedPrompter prompts;
    prompts.answer(path);
    ViewCommands::mnuSaveView(views);
    EXPECT_TRUE(prompts.messages().isEmpty());
    EXPECT_EQ(readRaw(path), ViewFile::encode(views.Views[0]));
}

TEST(ViewCommands, LoadReplacesViewZeroAndSetsThePickerInLocalTime)
{
    Platform::ScriptedPrompter prompts;
    const QString path = viewsFolder() + "/saved.hlv";
    const ViewRecord saved = datedView(46218.5, QStringLiteral("loaded label"));
    ASSERT_TRUE(ViewFile::write(path, saved));
    prompts.answer(path);
    ViewSet views;
    // View 1 is on show, yet the file is loaded into view 0 and CurrentView stays 1.
    views.CurrentView = 1;
    FakeHost host;
    host.localTime = true;
    host.observerZone = -5;
    ViewCommands::mnuLoadView(views, host);

    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, QStringLiteral("Load  View"));
    // Comparing encodings covers everything the file stores, without naming each field.
    EXPECT_EQ(ViewFile::encode(views.Views[0]), ViewFile::encode(saved));
    EXPECT_EQ(views.CurrentView, 1);
    // The file's date is shifted by the observer's zone: 46218.5 is noon, and five hours earlier
    // gives about 46218.2917, or 07:00. Neighbouring doubles at this size are about 7e-12 apart,
    // so the tolerance accepts only the identical value.
    EXPECT_NEAR(host.pickerDate, 46218.5 - 5.0 / 24.0, 1e-12);
    // The order counts: fixed time is set first, and the observer label is updated only after a
    // successful read.
    EXPECT_EQ(host.calls, (QStringList{"SetFixedTime", "UpdateObserverLabel"}));
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_EQ(Platform::GetSetting(kApp, kSection, "SaveViewDir"), viewsFolder() + "/");
}

TEST(ViewCommands, DamagedFileIsReportedAndViewZeroKept)
{
    Platform::ScriptedPrompter prompts;
    const QString path = viewsFolder() + "/damaged.hlv";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The encoded view is 1478 bytes long, so 900 bytes end in the middle of it.
        f.write(ViewFile::encode(datedView(1.0)).left(900));
    }
    prompts.answer(path);
    ViewSet views;
    views.Views[0] = datedView(2.0, QStringLiteral("keep me"));
    // The snapshot is taken before the load, so a partly read file that leaked into view 0 would
    // show up.
    const QByteArray before = ViewFile::encode(views.Views[0]);
    FakeHost host;
    ViewCommands::mnuLoadView(views, host);

    EXPECT_EQ(ViewFile::encode(views.Views[0]), before);
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.messages()[0], "There was an error loading the view file:\n" + path +
                                         "\nInput past end of file\nErr #  62");
    EXPECT_EQ(host.calls, QStringList{"SetFixedTime"}) << "fixed time was set before the read";
    EXPECT_EQ(host.refreshes, 0);
    // The picker got neither the file's date, 1.0, nor that of view 0, 2.0.
    EXPECT_EQ(host.pickerDate, -1.0);
}

TEST(ViewCommands, HugeDateIsRefusedAndItsNameIsStillDefined)
{
    // A view that somehow holds a huge date proposes the last date handled.
    EXPECT_EQ(ViewCommands::proposedViewFileName(1e300), QStringLiteral("9912312359.hlv"));
    // The low end gives year 00, January 1, at midnight. NaN is neither above nor below a limit,
    // so it has its own fixed result, 99 12 30 at midnight.
    EXPECT_EQ(ViewCommands::proposedViewFileName(-1e300), QStringLiteral("0001010000.hlv"));
    EXPECT_EQ(ViewCommands::proposedViewFileName(std::nan("")), QStringLiteral("9912300000.hlv"));

    // Such a file is refused by Load View with its message; view 0 stays.
    Platform::ScriptedPrompter prompts;
    const QString path = viewsFolder() + "/huge.hlv";
    ViewRecord hostile = datedView(1.0);
    hostile.ViewDate = 1e300;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The bytes are written directly because Save View does not write a view that Load View
        // would refuse.
        f.write(ViewFile::encode(hostile));
    }
    prompts.answer(path);
    ViewSet views;
    views.Views[0] = datedView(2.0, QStringLiteral("keep me"));
    const QByteArray before = ViewFile::encode(views.Views[0]);
    FakeHost host;
    ViewCommands::mnuLoadView(views, host);
    EXPECT_EQ(ViewFile::encode(views.Views[0]), before);
    ASSERT_EQ(prompts.messages().size(), 1);
    // Only the opening and the path are checked, so the wording of the reason is left free.
    EXPECT_TRUE(prompts.messages()[0].startsWith("There was an error loading the view file:\n" +
                                                 path + "\n"));
    EXPECT_EQ(host.refreshes, 0);
    EXPECT_EQ(host.pickerDate, -1.0);
}

TEST(ViewCommands, CancelledLoadDoesNothing)
{
    Platform::ScriptedPrompter prompts;
    ViewSet views;
    FakeHost host;
    ViewCommands::mnuLoadView(views, host);
    // Not even SetFixedTime is called, so the cancelled dialog has to be noticed before that step.
    // A damaged file is found only after it.
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_TRUE(prompts.messages().isEmpty());
}
