// The main window's "Convert Radio Source File": the import window opens modally over the
// real main window, converts with the main map switched to a fixed time, and goes when
// closed.
#include "../catalogimport/ImportTestSupport.h"
#include "WhenReady.h"
#include "WindowFakes.h"

#include "catalog/import/FormImport.h"
#include "catalog/import/FormatFile.h"
#include "platform/SettingsStore.h"
#include "window/FormMain.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace Horizel {
namespace {

class WindowImportTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Past the first use: start-up asks nothing.
        Platform::SaveSetting(QStringLiteral("Horizel1"), QStringLiteral("Settings"),
                              QStringLiteral("FirstUse"), QStringLiteral("False"));
    }
    void TearDown() override
    {
        closeTopLevelWindows();
        WindowTest::TearDown();
    }
};

TEST_F(WindowImportTest, ConvertRadioSourceFileOpensTheImportWindowModally)
{
    FormMain *w = FormMain::open();
    QAction *item = w->menuItem(QStringLiteral("mnuConvertSourceFile"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());

    QTemporaryDir dir;
    const QString catalog = dir.filePath("list.txt");
    {
        QFile f(catalog);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("3C48     01 37 41.3 +33 09 35  16.10   2.20 QSO   \r\n");
    }
    const CatalogImport::FormatCreatorBoxes b = ImportTest::positionBoxes(catalog, 1);
    {
        QFile f(dir.filePath("list.FMT"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(CatalogImport::formatFileText(b));
    }
    prompts.answer(catalog).answer(Platform::MsgResult::No); // the file; no sort

    QPointer<CatalogImport::FormImport> import;
    bool fixedTimeDuringComments = false;
    whenReady(
        [] { return qobject_cast<CatalogImport::FormImport *>(QApplication::activeModalWidget()); },
        [&] {
            import = qobject_cast<CatalogImport::FormImport *>(QApplication::activeModalWidget());
            import->cmdBrowse->click();
            whenReady([&] { return !import->cmdContinue->isHidden(); },
                      [&] {
                          fixedTimeDuringComments =
                              !w->menuItem(QStringLiteral("mnuRealTime"))->isChecked();
                          import->cmdContinue->click();
                      });
            import->cmdConvert->click();
            import->cmdCancel->click();
        });
    // Should a step never come, every modal window is closed after a while, which ends
    // each wait, so the test fails rather than hangs.
    QTimer guard;
    bool guardFired = false;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        guardFired = true;
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    guard.start(120000);
    item->trigger();
    EXPECT_FALSE(guardFired);
    EXPECT_TRUE(fixedTimeDuringComments);
    EXPECT_TRUE(import.isNull());
    EXPECT_TRUE(QFile::exists(dir.filePath("list_HL.dat")));
}

} // namespace
} // namespace Horizel
