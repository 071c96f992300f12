// The main window's "Convert Radio Source File": the import window opens modally over the
// real main window, converts with the main map switched to a fixed time, and goes when
// closed.
#include "../catalogimport/ImportTestSupport.h"
#include "WhenReady.h"
#include "WindowFakes.h"

#include "catalog/import/FormImport.h"
#include "catalog/import/FormatFile.h"
#include "catalog/repair/FormRepair.h"
#include "platform/SettingsStore.h"
#include "window/FormMain.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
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

// The catalogue repair has its command beside the other catalogue tools: Tools, Data File
// Tools. It opens the repair window modally over the main window, and a repair run there
// writes the good and the rejected records.
TEST_F(WindowImportTest, RepairRadioSourceFileOpensTheRepairWindow)
{
    FormMain *w = FormMain::open();
    QAction *item = w->menuItem(QStringLiteral("mnuRepairSourceFile"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    QMenu *dataTools = w->menuItem(QStringLiteral("mnuDataFileTools"))->menu();
    ASSERT_NE(dataTools, nullptr);
    EXPECT_TRUE(dataTools->actions().contains(item));
    EXPECT_TRUE(dataTools->actions().contains(w->menuItem(QStringLiteral("mnuConvertSourceFile"))));

    QTemporaryDir dir;
    const QString catalog = dir.filePath("radio.txt");
    {
        QFile f(catalog);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abcde\r\nfghij\r\nklm\r\nnopqr\r\n");
    }
    prompts.answer(catalog);

    QPointer<FormRepair> repair;
    QString status;
    whenReady([] { return qobject_cast<FormRepair *>(QApplication::activeModalWidget()); },
              [&] {
                  repair = qobject_cast<FormRepair *>(QApplication::activeModalWidget());
                  repair->cmdBrowse->click();
                  repair->txtRecLen->setText(QStringLiteral("5"));
                  repair->List1->setCurrentRow(0);
                  repair->cmdRepair->click();
                  status = repair->LBLS->text();
                  repair->close();
              });
    QTimer guard;
    bool guardFired = false;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        guardFired = true;
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    guard.start(60000);
    item->trigger();
    EXPECT_FALSE(guardFired);
    EXPECT_TRUE(repair.isNull()) << "the window goes when closed";
    EXPECT_EQ(status, QStringLiteral("Done Good: 3  Bad:  1"));
    QFile good(dir.filePath("radio_Repaired.txt"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    EXPECT_EQ(good.readAll(), QByteArray("abcde\r\nfghij\r\nnopqr\r\n"));
    QFile bad(dir.filePath("radio_Err.txt"));
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll(), QByteArray("klm\r\n"));
}

} // namespace
} // namespace Horizel
