// The tool windows open wholly on the screen they open on, a full-HD screen of the
// offscreen platform: where the window system first puts one partly off the screen it is
// brought onto it, and where one grows past the screen's edge (Edit Rec of the source
// editor in a large type) it is moved back onto it.
#include "ChildCase.h"
#include "WindowFakes.h"

#include "window/SkyServices.h"
#include "window/StartUp.h"
#include "window/WindowDialogs.h"

#include "catalog/SourceRecord.h"
#include "catalog/editor/FormEditSRC.h"
#include "catalog/horizon/FormHorizonFile.h"
#include "dialogs/GoToState.h"
#include "planning/FormTracking.h"
#include "platform/Internet.h"
#include "platform/ProgramFolder.h"
#include "platform/ScreenFit.h"
#include "platform/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

using namespace Horizel;

namespace {

TEST(ScreenFit, FitIntoMovesInByAsLittleAsItTakes)
{
    const QRect area(0, 0, 1920, 1040);
    struct Case
    {
        QRect frame;
        QRect fitted;
    };
    const Case cases[] = {
        {{100, 100, 800, 600}, {100, 100, 800, 600}},   // inside: unchanged
        {{1500, 100, 800, 600}, {1120, 100, 800, 600}}, // off the right edge
        {{100, 800, 800, 600}, {100, 440, 800, 600}},   // off the bottom
        {{-50, -20, 800, 600}, {0, 0, 800, 600}},       // off the top left
        {{1700, 900, 800, 600}, {1120, 440, 800, 600}}, // off two edges
        {{300, 200, 2500, 1200}, {0, 0, 1920, 1040}},   // larger than the area
        {{-3000, 5000, 100, 100}, {0, 940, 100, 100}},  // far away
    };
    for (const Case &c : cases)
        EXPECT_EQ(Platform::fitInto(c.frame, area), c.fitted)
            << c.frame.x() << "," << c.frame.y() << " " << c.frame.width() << "x"
            << c.frame.height();
    const QRect shifted(100, 50, 1000, 700);
    EXPECT_EQ(Platform::fitInto({900, 600, 400, 300}, shifted), QRect(700, 450, 400, 300));
}

class WindowsOnScreenTest : public WindowTest
{
protected:
    void SetUp() override
    {
        if (!ChildCase::inChildCase())
            GTEST_SKIP() << "runs only as a child, on a full-HD screen";
        WindowTest::SetUp();
        resetGoToState();
        Platform::setOnlineOverride(false);
        Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("FirstUse"),
                              QStringLiteral("False"));
        Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("AutoNews"),
                              QStringLiteral("False"));
    }
    void TearDown() override
    {
        if (!ChildCase::inChildCase())
            return;
        Horizel::closeTopLevelWindows();
        QApplication::setFont(m_font);
        Platform::setOnlineOverride(std::nullopt);
        WindowTest::TearDown();
    }
    static QString geometryText(const QWidget *w)
    {
        const QRect f = w->frameGeometry();
        return QStringLiteral("%1,%2 %3x%4").arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height());
    }
    // Lets the window system's events and the window's own checks run.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    static void expectOnScreen(QWidget *w, const char *what)
    {
        settle();
        const QRect area = w->screen()->availableGeometry();
        EXPECT_TRUE(area.contains(w->frameGeometry()))
            << what << " at " << geometryText(w).toStdString();
    }

    QFont m_font = QApplication::font();
};

TEST_F(WindowsOnScreenTest, ToolWindowsOpenAndStayOnTheScreen)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The window system puts a new window where it likes: here near the bottom right
    // corner, before the window has had its first events.
    const auto placedOff = [&area](QWidget *w) {
        w->move(area.right() - w->frameGeometry().width() / 3,
                area.bottom() - w->frameGeometry().height() / 3);
    };

    auto core = std::make_unique<FormMainCore>(&skyWindowServices);
    dynamic_cast<SkyMapService &>(core->map()).mapView().setPictureSize(960, 480);
    core->Form_Load();
    for (const MenuCommand &c : dynamic_cast<SkyMapService &>(core->map()).dialogs().toolCommands())
        if (c.name == QLatin1String("mnuTrackingTable"))
            c.handler();
    FormTracking *tracking = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<FormTracking *>(w))
            tracking = t;
    ASSERT_NE(tracking, nullptr);
    placedOff(tracking);
    expectOnScreen(tracking, "Tracking Table");

    FormHorizonFile *horizon = FormHorizonFile::showEditor(0.0);
    placedOff(horizon);
    expectOnScreen(horizon, "Create/Edit Horizon File");

    // A large type, in which Edit Rec widens the source editor's row of buttons.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 16));
    Catalog::SourceRecord r;
    r.RA = 1.0;
    r.Dec = 2.0;
    r.Epoch = 2000;
    r.Comment =
        QStringLiteral("Name = One\r\n").leftJustified(Catalog::SourceRecord::kCommentLength);
    QDir().mkpath(Platform::programPath(QStringLiteral("Catalog")));
    const QString path = Platform::programPath(QStringLiteral("Catalog/one.dat"));
    ASSERT_TRUE(Catalog::writeSourceFile(path, {r}));
    FormEditSRC *editor = FormEditSRC::showEditor();
    placedOff(editor);
    expectOnScreen(editor, "Edit SRC File");
    prompts.answer(path);
    editor->menuItem(QStringLiteral("mnuLoadSourceFile"))->trigger();
    settle();
    // At its narrowest, against the right edge of the screen.
    editor->resize(editor->minimumSizeHint().width(), editor->height());
    settle();
    editor->move(area.right() + 1 - editor->frameGeometry().width(), area.top());
    settle();
    const int before = editor->frameGeometry().width();
    ASSERT_TRUE(area.contains(editor->frameGeometry())) << geometryText(editor).toStdString();
    editor->cmdEdit->click();
    settle();
    ASSERT_GT(editor->frameGeometry().width(), before) << "Edit Rec widens the editor";
    expectOnScreen(editor, "Edit SRC File after Edit Rec");
    editor->cmdCancel->click();
}

TEST(WindowsOnScreen, OnAFullHDScreen)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"screens": [{"name": "FullHD", "x": 0, "y": 0, "width": 1920, "height": 1080,
                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    f.close();
    ChildCase::expectChildPasses(
        QStringLiteral("WindowsOnScreenTest.*"),
        {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config}});
}

} // namespace
