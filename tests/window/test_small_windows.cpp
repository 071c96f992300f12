// The about window and the message windows.
#include "WindowFakes.h"

#include "window/FormAbout.h"
#include "window/FormMSG.h"
#include "window/OpenWindows.h"
#include "window/ProcessState.h"
#include "window/ShowMessage.h"

#include "platform/UrlOpener.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The fixture resets the process-wide state and starts window tracking before the test body runs,
// because the tests check tag counts and a version text that are shared by the whole process.
// Windows are made with plain new and no parent, so teardown closes whatever a test left open.
class WindowSmallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetProcessState();
        OpenWindows::startTracking();
    }
    void TearDown() override
    {
        Horizel::closeTopLevelWindows();
    }
    // Carries out pending deletions so that the QPointer checks see them. The explicit
    // DeferredDelete pass is there because processEvents alone is not sure to run a deleteLater
    // while no event loop is executing.
    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(WindowSmallTest, AboutShowsTheVersionAndEscapeClosesOnlyItself)
{
    // Set before the windows are made, since nothing refreshes the label afterwards.
    processState().VersionText = QStringLiteral("1.5.10");
    auto *a = new FormAbout(nullptr);
    auto *b = new FormAbout(nullptr);
    a->show();
    b->show();
    EXPECT_EQ(a->LBLVersion->text(), QStringLiteral("Version: 1.5.10"));
    EXPECT_EQ(a->property("Tag").toString(), QStringLiteral("About"));
    EXPECT_TRUE(a->windowFlags().testFlag(Qt::FramelessWindowHint));
    // A QPointer turns null when its object is destroyed, so these checks prove deletion and not
    // mere hiding.
    QPointer<FormAbout> pa(a), pb(b);
    QTest::keyClick(a, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(pa.isNull());
    EXPECT_FALSE(pb.isNull());
    QTest::mouseClick(b->LBLClose, Qt::LeftButton);
    settle();
    EXPECT_TRUE(pb.isNull());
}

TEST_F(WindowSmallTest, AboutLinkOpensTheMakersSite)
{
    // The recorder is not passed to the window, so it has to be alive when the link is clicked for
    // the request to land in it.
    Platform::RecordingUrlOpener opener;
    auto *a = new FormAbout(nullptr);
    a->show();
    EXPECT_EQ(a->LBLClose->toolTip(), QStringLiteral("Click here to close about box."));
    QTest::mouseClick(a->LBLURL, Qt::LeftButton);
    ASSERT_EQ(opener.requested.size(), 1);
    EXPECT_EQ(opener.requested[0], QUrl(QString::fromLatin1(FormAbout::kMakerUrl)));
}

TEST_F(WindowSmallTest, EachMessageGetsItsOwnWindow)
{
    FormMSG *one = ModuleHorizel::ShowMessage(QStringLiteral("first\r\nline two"));
    FormMSG *two = ModuleHorizel::ShowMessage(QStringLiteral("second"));
    EXPECT_NE(one, two);
    EXPECT_TRUE(one->isVisible());
    EXPECT_FALSE(one->isModal());
    EXPECT_EQ(one->windowTitle(), QStringLiteral("Horizel Message"));
    EXPECT_EQ(two->txt1->toPlainText(), QStringLiteral("second"));
    EXPECT_EQ(one->property("Tag").toString(), QStringLiteral("nMsg"));
    EXPECT_EQ(one->cmdOK->text(), QStringLiteral("&OK"));
    EXPECT_TRUE(one->txt1->font().bold());
    // Both windows carry the same Tag, so the tracked tags must hold duplicates.
    EXPECT_EQ(OpenWindows::tags().count(QStringLiteral("nMsg")), 2);
    QPointer<FormMSG> p(one);
    one->cmdOK->click();
    settle();
    EXPECT_TRUE(p.isNull());
    EXPECT_TRUE(two->isVisible());
}

TEST_F(WindowSmallTest, SetButtons)
{
    FormMSG *m = ModuleHorizel::ShowMessage(QStringLiteral("text"));
    m->SetButtons(QStringLiteral("Close"));
    EXPECT_EQ(m->cmdOK->text(), QStringLiteral("Close"));
    EXPECT_TRUE(m->cmdOK->isVisible());
    m->SetButtons(0);
    EXPECT_FALSE(m->cmdOK->isVisible());
    // The text "0" counts as the number 0 and keeps the button hidden; it does not become a
    // caption.
    m->SetButtons(QStringLiteral("0"));
    EXPECT_FALSE(m->cmdOK->isVisible());
}
