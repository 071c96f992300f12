/*
 * Drives the process-wide prompter() with scripted answers and QtPrompter with real dialogs. A
 * ScriptedPrompter installs itself when built and puts the earlier one back when destroyed, so a
 * test queues answers, calls prompter() and then reads the recorded prompts. Real modal dialogs
 * block the caller in an event loop of their own, so whenModalShows must be armed before the call
 * that opens one. HeldPrompter sits on top of another prompter and hands boxes down to it later.
 * Closing all prompts lasts for the rest of the process, so that case is started as a child by the
 * last test.
 */
#include "platform/Prompter.h"

#include "ChildCase.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace Platform;

TEST(ScriptedPrompter, AnswersInOrderAndRecordsEveryPrompt)
{
    ScriptedPrompter sp;
    // One queue serves every kind of prompt, so the answers must stand in the same order as the
    // calls below.
    sp.answer(MsgResult::Yes)
        .answer(QStringLiteral("Crab Nebula"))
        .answer(QStringLiteral("/tmp/view.hlv"))
        .answer(QColor(Qt::green))
        .answer(QFont(QStringLiteral("DejaVu Sans"), 11));

    EXPECT_EQ(prompter().message(QStringLiteral("Save changes?"), MsgButtons::YesNo),
              MsgResult::Yes);
    EXPECT_EQ(prompter().input(QStringLiteral("Enter the source object's name"),
                               QStringLiteral("Find Source")),
              QStringLiteral("Crab Nebula"));
    EXPECT_EQ(prompter().openFileName(QStringLiteral("Open View"), QStringLiteral("/views"),
                                      QStringLiteral("Views (*.hlv)")),
              QStringLiteral("/tmp/view.hlv"));
    EXPECT_EQ(prompter().color(Qt::red), QColor(Qt::green));
    const auto font = prompter().font(QFont());
    // Stops here if the answer was cancelled, since the next line looks inside the optional.
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->family(), QStringLiteral("DejaVu Sans"));

    // Guards the indexing below: with fewer than five records asked[4] would be out of range.
    ASSERT_EQ(sp.asked.size(), 5u);
    EXPECT_EQ(sp.asked[0].kind, ScriptedPrompter::Kind::Message);
    EXPECT_EQ(sp.asked[0].text, QStringLiteral("Save changes?"));
    EXPECT_EQ(sp.asked[0].title, QStringLiteral("Horizel")); // empty title: the program's
    EXPECT_EQ(sp.asked[1].kind, ScriptedPrompter::Kind::Input);
    EXPECT_EQ(sp.asked[1].title, QStringLiteral("Find Source"));
    EXPECT_EQ(sp.asked[2].kind, ScriptedPrompter::Kind::OpenFile);
    // For a file prompt the record's title holds the start folder, not the dialog title "Open
    // View" that was passed. The filter is stored in both extra and filter.
    EXPECT_EQ(sp.asked[2].title, QStringLiteral("/views"));
    EXPECT_EQ(sp.asked[2].extra, QStringLiteral("Views (*.hlv)"));
    EXPECT_EQ(sp.asked[2].filter, QStringLiteral("Views (*.hlv)"));
    EXPECT_EQ(sp.asked[3].kind, ScriptedPrompter::Kind::Color);
    // The start colour is recorded as its name, so red becomes "#ff0000"; the answer given, green,
    // is not part of the record.
    EXPECT_EQ(sp.asked[3].extra, QColor(Qt::red).name());
    EXPECT_EQ(sp.asked[4].kind, ScriptedPrompter::Kind::Font);
    EXPECT_TRUE(sp.script.empty());
    // messages() keeps to the Message records: the input prompt also had a text, yet it does not
    // appear here.
    EXPECT_EQ(sp.messages(), QStringList{QStringLiteral("Save changes?")});
}

TEST(ScriptedPrompter, UnscriptedPromptsGetTheirCancelAnswer)
{
    ScriptedPrompter sp;
    // Pairs a set of buttons with the answer expected when nothing is scripted. Where there is no
    // Cancel the refusing button takes its place: No for YesNo, Abort for AbortRetryIgnore. A box
    // with OK alone gives Ok.
    struct Case
    {
        MsgButtons buttons;
        MsgResult want;
    };
    const Case cases[] = {
        {MsgButtons::Ok, MsgResult::Ok},
        {MsgButtons::OkCancel, MsgResult::Cancel},
        {MsgButtons::YesNo, MsgResult::No},
        {MsgButtons::YesNoCancel, MsgResult::Cancel},
        {MsgButtons::RetryCancel, MsgResult::Cancel},
        {MsgButtons::AbortRetryIgnore, MsgResult::Abort},
    };
    for (const Case &c : cases)
        EXPECT_EQ(prompter().message(QStringLiteral("?"), c.buttons), c.want)
            << static_cast<int>(c.buttons);
    EXPECT_EQ(prompter().input(QStringLiteral("p")), QString());
    EXPECT_EQ(prompter().openFileName({}, {}, {}), QString());
    EXPECT_EQ(prompter().saveFileName({}, {}, {}, QStringLiteral("x.hlv")), QString());
    EXPECT_EQ(prompter().folderName({}, {}), QString());
    EXPECT_FALSE(prompter().color(Qt::red).has_value());
    EXPECT_FALSE(prompter().font(QFont()).has_value());
    // Unanswered prompts are recorded too: six messages at 0 to 5, input at 6, open file at 7,
    // save file at 8, folder at 9, colour at 10 and font at 11. That is why the proposed name is
    // looked up at index 8.
    EXPECT_EQ(sp.asked.size(), 12u);
    EXPECT_EQ(sp.asked[8].extra, QStringLiteral("x.hlv")); // the proposed name
}

TEST(ScriptedPrompter, AnswerOfTheWrongKindIsUsedUpAndCancels)
{
    ScriptedPrompter sp;
    sp.answer(QStringLiteral("text, not a button")).answer(MsgResult::Ok);
    // The text at the head of the queue does not fit a message, so it is taken off and the call
    // cancels. Were it left in place, the next call would meet it again and never reach the Ok
    // behind it.
    EXPECT_EQ(prompter().message(QStringLiteral("?"), MsgButtons::OkCancel), MsgResult::Cancel);
    EXPECT_EQ(prompter().message(QStringLiteral("?"), MsgButtons::OkCancel), MsgResult::Ok);
}

TEST(ScriptedPrompter, InstallsItselfAndRestoresThePreviousPrompter)
{
    Prompter *before = &prompter();
    // Holds only while no other test leaves its own prompter installed.
    EXPECT_NE(dynamic_cast<QtPrompter *>(before), nullptr);
    {
        ScriptedPrompter outer;
        EXPECT_EQ(&prompter(), &outer);
        {
            // Prompters nest like a stack. The block scopes destroy the inner one first, so each
            // destructor puts back the one that was current when it was built.
            ScriptedPrompter inner;
            EXPECT_EQ(&prompter(), &inner);
        }
        EXPECT_EQ(&prompter(), &outer);
    }
    EXPECT_EQ(&prompter(), before);
}

TEST(ScriptedPrompter, DefaultTitleCanBeSetByAProgram)
{
    ScriptedPrompter sp;
    setDefaultPromptTitle(QStringLiteral("Horizel Telescope Control Point"));
    prompter().message(QStringLiteral("x"));
    // The default title lives outside the prompter object and would carry over into later tests,
    // one of which expects "Horizel" on a real message box. Setting an empty title brings that
    // built-in one back.
    setDefaultPromptTitle({});
    prompter().message(QStringLiteral("y"));
    ASSERT_EQ(sp.asked.size(), 2u);
    EXPECT_EQ(sp.asked[0].title, QStringLiteral("Horizel Telescope Control Point"));
    EXPECT_EQ(sp.asked[1].title, QStringLiteral("Horizel"));
}

namespace {

// Acts on the modal dialog as soon as it shows, the way a user would.
void whenModalShows(std::function<void(QWidget *)> act)
{
    // The caller is about to block inside a dialog, so the action has to come from the dialog's
    // own event loop. The timer looks every 5 ms and keeps ticking until some modal widget is
    // active.
    auto timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            // Stopped before act runs, so that a tick during act cannot act on a dialog twice.
            // deleteLater is used because this code runs inside the timer's own signal, and
            // deleting the timer at once would destroy the lambda and its captures while in use.
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

} // namespace

TEST(QtPrompter, MessageBoxReturnsTheClickedButton)
{
    QtPrompter qp;
    QString shownText;
    QString shownTitle;
    // Capturing the locals by reference works because qp.message below does not return until the
    // box is closed, so they are still alive when this runs.
    whenModalShows([&](QWidget *w) {
        auto box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        shownText = box->text();
        shownTitle = box->windowTitle();
        // The click closes the box and ends its event loop, which is what lets qp.message return.
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(qp.message(QStringLiteral("Really?"), MsgButtons::YesNoCancel, MsgIcon::Question,
                         QString()),
              MsgResult::No);
    EXPECT_EQ(shownText, QStringLiteral("Really?"));
    // The call passed an empty title, so the box falls back to the default one.
    EXPECT_EQ(shownTitle, QStringLiteral("Horizel"));
}

TEST(QtPrompter, MessageBoxClosedWithEscapeGivesTheCancelAnswer)
{
    QtPrompter qp;
    // Escape on a dialog ends in reject(), so calling it stands for the key press. YesNo has no
    // Cancel button, so the answer has to be No, as with an unscripted prompt.
    whenModalShows([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    EXPECT_EQ(qp.message(QStringLiteral("Go on?"), MsgButtons::YesNo, MsgIcon::None, {}),
              MsgResult::No);
}

TEST(QtPrompter, InputBoxGivesTheTypedTextOrEmptyWhenCancelled)
{
    QtPrompter qp;
    whenModalShows([](QWidget *w) {
        auto dlg = qobject_cast<QInputDialog *>(w);
        ASSERT_NE(dlg, nullptr);
        // The box must open with the proposed text in place before it is replaced.
        EXPECT_EQ(dlg->textValue(), QStringLiteral("default"));
        dlg->setTextValue(QStringLiteral("typed"));
        dlg->accept();
    });
    EXPECT_EQ(qp.input(QStringLiteral("Name?"), QStringLiteral("T"), QStringLiteral("default")),
              QStringLiteral("typed"));

    // Each whenModalShows serves a single dialog, so the second box needs its own. Cancelling must
    // give an empty text, not the proposed "default".
    whenModalShows([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    EXPECT_EQ(qp.input(QStringLiteral("Name?"), QStringLiteral("T"), QStringLiteral("default")),
              QString());
}

TEST(QtPrompter, ColourDialogCancelledGivesNothing)
{
    QtPrompter qp;
    whenModalShows([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    EXPECT_FALSE(qp.color(Qt::red, QStringLiteral("Select Radio Source Color")).has_value());
    // Accepting without picking anything returns the start colour. This tells an accepted but
    // unchanged colour, which has a value, from a cancelled dialog, which has none.
    whenModalShows([](QWidget *w) { static_cast<QDialog *>(w)->accept(); });
    const auto c = qp.color(Qt::red, QStringLiteral("Select Radio Source Color"));
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(*c, QColor(Qt::red));
}

// While a stretch of work must not be stopped by a box, the boxes that only tell something
// are kept and answered OK; questions still reach the prompter below. Afterwards the kept
// boxes show, in order, through that prompter.
TEST(HeldPrompter, KeepsTheTellingBoxesAndLetsTheQuestionsThrough)
{
    ScriptedPrompter below;
    // Yes goes to the question and "typed" to the input box. The Ok is left over until showHeld,
    // where the first kept box takes it; the second finds the queue empty and gets Ok as its
    // unscripted answer.
    below.answer(MsgResult::Yes).answer(QStringLiteral("typed")).answer(MsgResult::Ok);
    {
        HeldPrompter held;
        EXPECT_EQ(&prompter(), &held);
        EXPECT_EQ(prompter().message(QStringLiteral("Could not load it."), MsgButtons::Ok,
                                     MsgIcon::Critical),
                  MsgResult::Ok);
        EXPECT_EQ(prompter().message(QStringLiteral("Go on?"), MsgButtons::YesNo), MsgResult::Yes);
        EXPECT_EQ(prompter().input(QStringLiteral("Which?")), QStringLiteral("typed"));
        // With no buttons named, the box counts as one that only tells something, and so it is
        // kept.
        prompter().message(QStringLiteral("Second word."));
        EXPECT_EQ(below.messages(), QStringList{QStringLiteral("Go on?")});
        EXPECT_EQ(held.heldMessages(), (QStringList{QStringLiteral("Could not load it."),
                                                    QStringLiteral("Second word.")}));

        // Gives the process prompter back to the one below and empties the kept list, although
        // held itself is still alive.
        held.showHeld();
        EXPECT_EQ(&prompter(), &below);
        EXPECT_TRUE(held.heldMessages().isEmpty());
        EXPECT_EQ(below.messages(),
                  (QStringList{QStringLiteral("Go on?"), QStringLiteral("Could not load it."),
                               QStringLiteral("Second word.")}));
    }
    // The destructor runs after showHeld has already stepped aside, and must leave the prompter
    // below in place.
    EXPECT_EQ(&prompter(), &below);
    {
        // Released without showing: the process prompter is the one below again.
        HeldPrompter held;
        held.release();
        EXPECT_EQ(&prompter(), &below);
    }
}

// A notice returns at once and leaves its box open, not modal, until the user closes it;
// kept boxes can be shown so, and then hold up nothing either.
TEST(QtPrompter, ANoticeWaitsForNobodyAndStaysUntilClosed)
{
    // Looks for visible boxes only, because a closed box may still exist as a widget for a while.
    const auto openNotices = [] {
        QList<QMessageBox *> open;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                open << box;
        }
        return open;
    };
    QtPrompter qp;
    qp.notice(QStringLiteral("There was an error loading."), MsgIcon::Critical, {});
    // No events are processed between the call and this count: the box must already be showing
    // when notice() returns.
    QList<QMessageBox *> open = openNotices();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.first()->text(), QStringLiteral("There was an error loading."));
    EXPECT_FALSE(open.first()->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    open.first()->button(QMessageBox::Ok)->click();
    QApplication::processEvents();
    EXPECT_TRUE(openNotices().isEmpty());

    // A prompter of its own shows a notice as a message with OK.
    ScriptedPrompter below;
    {
        HeldPrompter held;
        prompter().message(QStringLiteral("Could not load it."), MsgButtons::Ok, MsgIcon::Critical);
        EXPECT_TRUE(below.messages().isEmpty());
        // Like showHeld, this empties the kept list and steps aside for the prompter below, but
        // hands the boxes on as notices.
        held.noticeHeld();
        EXPECT_EQ(&prompter(), &below);
        EXPECT_TRUE(held.heldMessages().isEmpty());
    }
    EXPECT_EQ(below.messages(), QStringList{QStringLiteral("Could not load it.")});
}

// A program that ends closes the box a user would have to answer, and shows none after:
// every prompt gets its cancel answer at once. Once closed, prompts stay closed in that
// process, so the case runs in a child of its own.
TEST(ClosedPromptsChild, TheOpenBoxClosesAndNoneShowsAfter)
{
    // In the shared test process closeAllPrompts() would make each later real prompt cancel at
    // once, so the case is skipped there.
    if (!ChildCase::inChildCase())
        GTEST_SKIP() << "runs only as a child";
    QtPrompter qp;
    bool asked = false;
    // The box is open; the end comes from the event loop, as a signal does.
    whenModalShows([&](QWidget *) {
        asked = true;
        // Called from within the event loop of the box that is still open, so qp.message has to
        // unwind and return its cancel answer, Ok for a box with OK alone.
        closeAllPrompts();
    });
    EXPECT_EQ(qp.message(QStringLiteral("Telescope could not load."), MsgButtons::Ok,
                         MsgIcon::Critical, {}),
              MsgResult::Ok);
    // Without this, the Ok above could just as well come from a box that never opened.
    EXPECT_TRUE(asked);
    EXPECT_TRUE(promptsClosed());

    // Nothing shows from now on; a dialog that did would be dismissed by this and fail it.
    bool shown = false;
    // This watcher is expected to stay idle. Were a dialog to open, it would be accepted, so the
    // test would fail on shown instead of hanging.
    whenModalShows([&](QWidget *w) {
        shown = true;
        static_cast<QDialog *>(w)->accept();
    });
    EXPECT_EQ(qp.message(QStringLiteral("Go on?"), MsgButtons::YesNo, MsgIcon::None, {}),
              MsgResult::No);
    EXPECT_EQ(qp.input(QStringLiteral("Name?"), {}, QStringLiteral("default")), QString());
    EXPECT_EQ(qp.openFileName({}, {}, {}), QString());
    EXPECT_FALSE(qp.color(Qt::red, {}).has_value());
    // Gives pending events a turn before shown is read, so that a box opened late would still be
    // noticed.
    QApplication::processEvents();
    EXPECT_FALSE(shown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(ClosedPrompts, TheOpenBoxClosesAndNoneShowsAfter)
{
    // The text must match the suite and test name of the child case above; renaming that case
    // means changing it here as well.
    ChildCase::expectChildPasses(
        QStringLiteral("ClosedPromptsChild.TheOpenBoxClosesAndNoneShowsAfter"), {});
}
