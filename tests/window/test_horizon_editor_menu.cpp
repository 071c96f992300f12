// The horizon profile editor as the main window's two menu items open it.
#include "WindowFakes.h"

#include "window/FormMain.h"
#include "window/StartUp.h"

#include "catalog/horizon/FormHorizonFile.h"
#include "platform/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

using namespace Horizel;

// Opens the horizon profile editor through one menu item and then the other on the real main
// window, and checks that both lead to the same editor.
TEST_F(WindowTest, HorizonEditorOpensOnceFromBothMenus)
{
    Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("FirstUse"),
                          QStringLiteral("False"));
    Horizel::FormMain *w = Horizel::FormMain::open();
    QAction *view = w->menuItem(QStringLiteral("mnuEditHorizonFile"));
    QAction *tools = w->menuItem(QStringLiteral("mnuEditHorizonFile2"));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(tools, nullptr);
    ASSERT_TRUE(view->isEnabled());
    ASSERT_TRUE(tools->isEnabled());
    view->trigger();
    QPointer<FormHorizonFile> editor = FormHorizonFile::instance();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Create / Edit Horizon File"));
    EXPECT_FALSE(editor->txtElevation->text().isEmpty());
    tools->trigger();
    // Compared by address: the second command has to reuse the open editor, not build another.
    EXPECT_EQ(FormHorizonFile::instance(), editor.data());

    w->close();
    // Deferred deletions need this explicit call, because processEvents does not deliver them
    // outside a running event loop. Further rounds catch deletions posted by earlier ones.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // The pointer is null if the editor went with the main window.
    if (editor)
        editor->close();
}
