// The update offer of the news window: which selections pass, the question, and the
// start of the updater before the program closes.
#include "web/FormHorizelNews.h"
#include "web/UpdateOffer.h"
#include "web/WebAddresses.h"

#include "platform/Prompter.h"
#include "platform/SettingsStore.h"

#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "QtPrinting.h"

namespace {

using Platform::MsgResult;
using Web::UpdateOfferResult;

const char kAddress[] = "http://www.horizel.org/files/setup.exe";

// Filled in by the hooks from recordingHooks, so a test can see what OfferUpdate did without
// starting or closing anything. The counters tell how often, order tells in which sequence.
struct LaunchRecord
{
    int launches = 0;
    QString program;
    QStringList arguments;
    int programClosed = 0;
    int newsClosed = 0;
    // The order of events: "launch", "program", "news".
    QStringList order;
};

// The hooks keep references to the record and a pointer to the prompter, so both must outlive the
// returned object. launchOk is copied into the launch hook and decides whether the start appears
// to succeed.
Web::UpdateOfferHooks recordingHooks(LaunchRecord &r, Platform::Prompter &prompter,
                                     bool launchOk = true)
{
    Web::UpdateOfferHooks h;
    h.prompter = &prompter;
    h.updaterProgram = QStringLiteral("/opt/horizel/Updater");
    h.launch = [&r, launchOk](const QString &program, const QStringList &args, QString *error) {
        ++r.launches;
        r.program = program;
        r.arguments = args;
        r.order << QStringLiteral("launch");
        if (!launchOk && error)
            *error = QStringLiteral("no such program");
        return launchOk;
    };
    h.closeProgram = [&r] {
        ++r.programClosed;
        r.order << QStringLiteral("program");
    };
    h.closeNewsWindow = [&r] {
        ++r.newsClosed;
        r.order << QStringLiteral("news");
    };
    return h;
}

// The fallback "<absent>" keeps a setting that was never stored apart from a stored "False".
QString autoNewsSetting()
{
    return Platform::GetSetting(QString::fromLatin1(Web::kSettingsApp),
                                QString::fromLatin1(Web::kSettingsSection),
                                QStringLiteral("AutoNews"), QStringLiteral("<absent>"));
}

} // namespace

TEST(WebUpdateOffer, WhichSelectionsPassTheChecks)
{
    struct Case
    {
        QString selection;
        bool passes;
    };
    const QList<Case> cases = {
        {QStringLiteral("http://ab.c/d"), true},           // 13 characters
        {QStringLiteral("http://ab.c/"), false},           // 12 characters
        {QStringLiteral("http://a.bcdefgh/x.exe"), true},  // first dot is the 9th character
        {QStringLiteral("http://.abcdefgh/x.exe"), false}, // first dot is the 8th character
        {QStringLiteral("http.//abcdefgh/x.exe"), false},  // not the scheme prefix
        {QStringLiteral("http://abcdefghijkl"), false},    // no dot at all
        {QStringLiteral("HTTP://WWW.HORIZEL.ORG/SETUP.EXE"), true},
        {QStringLiteral("HtTp://www.horizel.org/setup.exe"), true},
        {QStringLiteral("https://www.horizel.org/setup.exe"), false},
        {QStringLiteral("http://www.horizel.org/my setup.exe"), false},
        {QStringLiteral("ftp://www.horizel.org/setup.exe"), false},
        {QStringLiteral("http://www.horizel.org/a|L 5.exe"), false},
        {QStringLiteral("http://www.horizel.org/a\tb.exe"), false},
        {QStringLiteral("http://www.horizel.org/a\x01"
                        "b.exe"),
         false},
        {QStringLiteral("http://www.horizel.org/a\u0085b.exe"), false},
        {QString(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Web::isUpdateAddress(c.selection), c.passes) << c.selection.toStdString();
}

TEST(WebUpdateOffer, DoubleClickSelectsTheBlankDelimitedWord)
{
    const QString text = QStringLiteral("Get it: http://x.org/a.exe now\nnext");
    struct Case
    {
        qsizetype pos;
        qsizetype start;
        qsizetype length;
    };
    // The address covers positions 8 to 25, so 8, 15 and 25 give the same span and the blank at 26
    // gives none. The line feed at 30 also ends a word, which makes "next" start at 31. Positions
    // outside the text, -1 and its size, give an empty span instead of reading out of bounds.
    const Case cases[] = {
        {8, 8, 18}, {15, 8, 18}, {25, 8, 18}, {26, 0, 0}, {0, 0, 3},
        {2, 0, 3},  {3, 0, 0},   {31, 31, 4}, {-1, 0, 0}, {text.size(), 0, 0},
    };
    for (const Case &c : cases) {
        const Web::Span s = Web::wordAt(text, c.pos);
        EXPECT_EQ(s.length, c.length) << "pos " << c.pos;
        // The start means nothing for an empty span, so it is compared only when there is a word.
        if (c.length > 0) {
            EXPECT_EQ(s.start, c.start) << "pos " << c.pos;
        }
    }
}

TEST(WebUpdateOffer, RefusedSelectionAsksNothing)
{
    Platform::ScriptedPrompter prompter;
    LaunchRecord r;
    EXPECT_EQ(
        Web::OfferUpdate(QStringLiteral("http://.abcdefgh/x.exe"), recordingHooks(r, prompter)),
        UpdateOfferResult::NotAnAddress);
    EXPECT_TRUE(prompter.asked.empty());
    // The counters can't be negative, so a sum of 0 shows that none of the three hooks ran.
    EXPECT_EQ(r.launches + r.programClosed + r.newsClosed, 0);
}

TEST(WebUpdateOffer, CancelClosesOnlyTheNewsWindow)
{
    Platform::ScriptedPrompter prompter;
    prompter.answer(MsgResult::Cancel);
    LaunchRecord r;
    EXPECT_EQ(Web::OfferUpdate(QString::fromLatin1(kAddress), recordingHooks(r, prompter)),
              UpdateOfferResult::Cancelled);
    EXPECT_EQ(prompter.messages(),
              QStringList{QStringLiteral("Horizel will close. Press Cancel to stop this update.")});
    // The program stays open and nothing is launched; only the news window goes away.
    EXPECT_EQ(r.order, QStringList{QStringLiteral("news")});
}

TEST(WebUpdateOffer, UpperCaseInstallerPassesTheQuestionButStartsNothing)
{
    Platform::ScriptedPrompter prompter;
    prompter.answer(MsgResult::Ok);
    LaunchRecord r;
    EXPECT_EQ(Web::OfferUpdate(QStringLiteral("HTTP://WWW.HORIZEL.ORG/SETUP.EXE"),
                               recordingHooks(r, prompter)),
              UpdateOfferResult::NotAnInstaller);
    // The address check ignores letter case but the check for an installer does not, and that
    // second check comes after the question. So the user is asked once, and OK then neither starts
    // nor closes anything.
    EXPECT_EQ(prompter.asked.size(), 1u);
    EXPECT_TRUE(r.order.isEmpty());
}

TEST(WebUpdateOffer, OkStartsTheUpdaterThenClosesTheProgram)
{
    Platform::ScriptedPrompter prompter;
    prompter.answer(MsgResult::Ok);
    LaunchRecord r;
    // The blanks around the address are trimmed off before the checks, which would refuse a blank
    // inside it, and don't show up in the argument below.
    EXPECT_EQ(
        Web::OfferUpdate(QStringLiteral("  ") + QString::fromLatin1(kAddress) + QStringLiteral(" "),
                         recordingHooks(r, prompter)),
        UpdateOfferResult::Started);
    EXPECT_EQ(r.program, QStringLiteral("/opt/horizel/Updater"));
    // The switch and the address travel as one argument with a blank inside, not as two.
    EXPECT_EQ(r.arguments, QStringList{QStringLiteral("|U ") + QString::fromLatin1(kAddress)});
    // The launch has to come first: once the program has closed, a failed start could no longer be
    // reported or leave things as they were.
    EXPECT_EQ(r.order, (QStringList{QStringLiteral("launch"), QStringLiteral("program"),
                                    QStringLiteral("news")}));
}

TEST(WebUpdateOffer, FailedStartIsReportedAndNothingCloses)
{
    Platform::ScriptedPrompter prompter;
    prompter.answer(MsgResult::Ok);
    LaunchRecord r;
    EXPECT_EQ(Web::OfferUpdate(QString::fromLatin1(kAddress), recordingHooks(r, prompter, false)),
              UpdateOfferResult::StartFailed);
    EXPECT_EQ(r.order, QStringList{QStringLiteral("launch")});
    // Stops the test here if the second message is missing, because at(1) below needs it. The
    // first message is the question, the second the failure with the text from the launch hook on
    // its own line.
    ASSERT_EQ(prompter.messages().size(), 2);
    EXPECT_EQ(prompter.messages().at(1),
              QStringLiteral("The update program could not be started.\r\nno such program"));
}

TEST(WebUpdateOffer, UpdaterIsBesideTheRunningPrograms)
{
    qputenv("HORIZEL_BIN_DIR", "/opt/horizel/bin");
    EXPECT_EQ(Web::UpdaterProgram(), QStringLiteral("/opt/horizel/bin/Updater"));
}

TEST(WebUpdateOffer, RealUpdaterProcessGetsTheCommandLineAsOneArgument)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("args.txt"));
    // The child process inherits this variable and learns from it where to write its arguments, so
    // it must be set before the start.
    qputenv("HORIZEL_STANDIN_OUT", QFile::encodeName(out));

    Platform::ScriptedPrompter prompter;
    prompter.answer(MsgResult::Ok);
    LaunchRecord r;
    Web::UpdateOfferHooks h = recordingHooks(r, prompter);
    h.updaterProgram = QStringLiteral(HORIZEL_UPDATER_STANDIN);
    h.launch = nullptr; // the real start
    // A shell would run the $(id) part and end the command at the semicolon. Finding the address
    // unchanged in the output file shows that the argument reaches the process without passing
    // through one.
    const QString address = QStringLiteral("http://www.horizel.org/files/setup$(id);x.exe");
    EXPECT_EQ(Web::OfferUpdate(address, h), UpdateOfferResult::Started);
    // There is no "launch" entry because the recording hook was replaced by the real start.
    EXPECT_EQ(r.order, (QStringList{QStringLiteral("program"), QStringLiteral("news")}));

    // The updater runs as a process of its own and OfferUpdate does not wait for it, so the test
    // polls for its output file for up to 10 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, 10000))
        << "the stand-in updater never ran";
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QStringLiteral("|U ") + address + QStringLiteral("\n"));
}

TEST(WebUpdateOffer, MissingUpdaterProgramDoesNotClose)
{
    Platform::ScriptedPrompter prompter;
    prompter.answer(MsgResult::Ok);
    LaunchRecord r;
    Web::UpdateOfferHooks h = recordingHooks(r, prompter);
    h.updaterProgram = QStringLiteral("/nonexistent/folder/Updater");
    h.launch = nullptr;
    EXPECT_EQ(Web::OfferUpdate(QString::fromLatin1(kAddress), h), UpdateOfferResult::StartFailed);
    EXPECT_TRUE(r.order.isEmpty());
    // Here the reason comes from the real attempt to start the program and can differ between
    // systems, so only the beginning of the second message is compared.
    ASSERT_EQ(prompter.messages().size(), 2);
    EXPECT_TRUE(prompter.messages().at(1).startsWith(
        QStringLiteral("The update program could not be started.")));
}

// ---- The news window ---------------------------------------------------------------------

class WebNewsWindowTest : public testing::Test
{
protected:
    // The hooks belong to the window class, not to one window, so they have to be in place before
    // a test calls showNews. The option is backed by the autoNews member, which lets a test set it
    // and see what the window writes back.
    void SetUp() override
    {
        NewsWindowHooks h;
        h.autoNews = [this] { return autoNews; };
        h.setAutoNews = [this](bool on) { autoNews = on; };
        h.update = recordingHooks(record, prompter);
        FormHorizelNews::setHooks(h);
    }
    void TearDown() override
    {
        // A test may leave its window open, and the next test must not find it. It goes before the
        // hooks are cleared, while the fixture they refer to still exists.
        if (FormHorizelNews *w = FormHorizelNews::existing())
            delete w;
        // The hooks capture this fixture, which is destroyed after the test, so they must not stay
        // behind.
        FormHorizelNews::setHooks({});
    }

    bool autoNews = true;
    Platform::ScriptedPrompter prompter;
    LaunchRecord record;
};

TEST_F(WebNewsWindowTest, OneWindowWithCaptionTextAndOption)
{
    autoNews = false;
    FormHorizelNews::showNews(QStringLiteral("Horizel News"),
                              QStringLiteral("line 1\r\nline 2\r\n"));
    FormHorizelNews *w = FormHorizelNews::existing();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(FormHorizelNews::instance(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Horizel News"));
    // The text box turns each CR LF into a single line feed, while newsText keeps the text as it
    // was given.
    EXPECT_EQ(w->Text1->toPlainText(), QStringLiteral("line 1\nline 2\n"));
    EXPECT_EQ(w->newsText(), QStringLiteral("line 1\r\nline 2\r\n"));
    EXPECT_FALSE(w->chkAuto->isChecked());
    EXPECT_EQ(w->chkAuto->text(),
              QStringLiteral("Check online for updates when starting Horizel."));
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    // A second check replaces the text in the same window.
    FormHorizelNews::showNews(QStringLiteral("Horizel News"), QStringLiteral("other"));
    EXPECT_EQ(FormHorizelNews::existing(), w);
    EXPECT_EQ(w->Text1->toPlainText(), QStringLiteral("other"));
}

TEST_F(WebNewsWindowTest, ClosingStoresTheOption)
{
    FormHorizelNews::showNews(QStringLiteral("Horizel News"), QStringLiteral("x"));
    FormHorizelNews *w = FormHorizelNews::existing();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->chkAuto->isChecked());
    w->chkAuto->setChecked(false);
    // Closing is what stores the option, both through the hook and in the settings; changing the
    // check box alone is not tested to store anything.
    w->close();
    EXPECT_FALSE(autoNews);
    EXPECT_EQ(autoNewsSetting(), QStringLiteral("False"));
    // The closed window is deleted through a posted event. No event loop runs here, so the event
    // has to be delivered by hand before existing() can return null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormHorizelNews::existing(), nullptr);

    autoNews = true;
    FormHorizelNews::showNews(QStringLiteral("Horizel News"), QStringLiteral("x"));
    EXPECT_TRUE(FormHorizelNews::existing()->chkAuto->isChecked());
    FormHorizelNews::existing()->close();
    EXPECT_EQ(autoNewsSetting(), QStringLiteral("True"));
}

TEST_F(WebNewsWindowTest, WithoutHooksTheStoredOptionIsUsed)
{
    FormHorizelNews::setHooks({});
    // False is stored because the fixture's autoNews is true: an unchecked box can then only come
    // from the settings.
    Platform::SaveSetting(QString::fromLatin1(Web::kSettingsApp),
                          QString::fromLatin1(Web::kSettingsSection), QStringLiteral("AutoNews"),
                          QStringLiteral("False"));
    FormHorizelNews::showNews(QStringLiteral("Horizel News"), QStringLiteral("x"));
    EXPECT_FALSE(FormHorizelNews::existing()->chkAuto->isChecked());
}

TEST_F(WebNewsWindowTest, DoubleClickOnTheAddressStartsTheUpdateAndCloses)
{
    const QString text = QStringLiteral("Horizel News 2024-05-01\r\nUpdate: ") +
                         QString::fromLatin1(kAddress) + QStringLiteral("\r\nBye\r\n");
    FormHorizelNews::showNews(QStringLiteral("Horizel News"), text);
    FormHorizelNews *w = FormHorizelNews::existing();
    ASSERT_NE(w, nullptr);
    // The question is asked while the double-click is being handled, so the answer has to be
    // queued before the click.
    prompter.answer(MsgResult::Ok);

    // Double-click in the middle of the address, as the user does.
    const int inAddress =
        static_cast<int>(w->Text1->toPlainText().indexOf(QStringLiteral("horizel.org/files")));
    // The index comes from the text box's own text and not from the original, where each CR LF
    // counts as two characters and would shift the position.
    QTextCursor cursor(w->Text1->document());
    cursor.setPosition(inAddress);
    const QPoint at = w->Text1->cursorRect(cursor).center() + QPoint(2, 0);
    // The click goes to the viewport, which receives the mouse events of a text box and whose
    // coordinates cursorRect uses. The shift of 2 pixels moves it off the border between two
    // characters.
    QTest::mouseDClick(w->Text1->viewport(), Qt::LeftButton, Qt::NoModifier, at);

    EXPECT_EQ(record.arguments, QStringList{QStringLiteral("|U ") + QString::fromLatin1(kAddress)});
    EXPECT_EQ(record.programClosed, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormHorizelNews::existing(), nullptr)
        << "the news window closes after the update starts";
}

TEST_F(WebNewsWindowTest, DoubleClickElsewhereOffersNothing)
{
    FormHorizelNews::showNews(
        QStringLiteral("Horizel News"),
        QStringLiteral("No update today, see http://www.horizel.org/news.htm\r\n"));
    FormHorizelNews *w = FormHorizelNews::existing();
    // Position 3 is the u of "update" in "No update today". The word is selected even though it is
    // no address, and no question follows.
    EXPECT_EQ(w->doubleClickAt(3), UpdateOfferResult::NotAnAddress);
    EXPECT_EQ(w->Text1->textCursor().selectedText(), QStringLiteral("update"));
    EXPECT_TRUE(prompter.asked.empty());

    // A page, not an installer: the question comes, OK starts nothing, the window stays.
    prompter.answer(MsgResult::Ok);
    // A click in the middle of the address is enough, since the whole word around it is taken.
    const int pos = static_cast<int>(w->Text1->toPlainText().indexOf(QStringLiteral("www")));
    EXPECT_EQ(w->doubleClickAt(pos), UpdateOfferResult::NotAnInstaller);
    EXPECT_EQ(record.launches, 0);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(WebNewsWindowTest, CancelClosesTheNewsWindowOnly)
{
    FormHorizelNews::showNews(QStringLiteral("Horizel News"),
                              QStringLiteral("Update: ") + QString::fromLatin1(kAddress));
    FormHorizelNews *w = FormHorizelNews::existing();
    prompter.answer(MsgResult::Cancel);
    // "Update: " has 8 characters, so position 12 lies inside the address that starts at 8.
    EXPECT_EQ(w->doubleClickAt(12), UpdateOfferResult::Cancelled);
    EXPECT_EQ(record.launches, 0);
    EXPECT_EQ(record.programClosed, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormHorizelNews::existing(), nullptr);
}
