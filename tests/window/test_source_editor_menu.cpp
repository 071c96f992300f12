// The catalogue editor as the main window opens and closes it.
#include "WindowFakes.h"

#include "window/FormMain.h"
#include "window/StartUp.h"

#include "catalog/SourceRecord.h"
#include "catalog/editor/FormEditSRC.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPointer>

#include <gtest/gtest.h>

using namespace Horizel;

// Walks one editor through its life: the menu item opens it, a second trigger yields the same
// instance, and closing the main window asks about unsaved work before the editor is destroyed.
TEST_F(WindowTest, SourceFileEditorOpensOnceAndAsksWhenTheFirstWindowCloses)
{
    // Without this the start would count as a first use and ask for a location.
    Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("FirstUse"),
                          QStringLiteral("False"));
    Horizel::FormMain *w = Horizel::FormMain::open();
    QAction *item = w->menuItem(QStringLiteral("mnuEditSrcFile"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("&Source File Editor"));
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    QPointer<FormEditSRC> editor = FormEditSRC::instance();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    item->trigger();
    EXPECT_EQ(FormEditSRC::instance(), editor.data());

    // A change in the editor is offered for writing when the first main window closes.
    QDir().mkpath(Platform::programPath(QStringLiteral("Catalog")));
    const QString path = Platform::programPath(QStringLiteral("Catalog/menu.dat"));
    Catalog::SourceRecord r;
    r.RA = 2;
    r.Dec = 3;
    // Two records are written so that the file and the working copy differ after one deletion.
    Catalog::writeSourceFile(path, {r, r});
    editor->run([&](Catalog::SourceEditor &e) { e.loadChosenFile(path); });
    // Queued before the deletion, which asks for confirmation.
    prompts.answer(Platform::MsgResult::Yes);
    editor->run([](Catalog::SourceEditor &e) { e.cmdDelete_Click(); });
    ASSERT_TRUE(editor->editor().model.WorkingCopyModified);

    // Declining must leave the file alone, so two records are still read back at the end.
    prompts.answer(Platform::MsgResult::No);
    w->close();
    // Several rounds are run because handling one deletion can post another that a single pass
    // would miss.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(prompts.messages().last().startsWith(
        QStringLiteral("Changes have been made to the working copy .")));
    EXPECT_TRUE(editor.isNull());
    EXPECT_EQ(Catalog::readSourceFile(path).records.size(), 2);
}
