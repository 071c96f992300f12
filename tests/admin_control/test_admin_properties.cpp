// The property page on a real control: filling, the changed mark, applying through the
// control's setters, and a refused local port.
#include "admin_control/Properties1.h"
#include "admin_control/TrendmillAdmin1.h"

#include "QtPrinting.h"
#include "StripChartServer.h"

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Listening on port 0 makes the system choose an unused loopback port, whose number is then read
// back. The probe closes on return, which it must, since the control later binds that same port as
// its local end.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class AdminProperties : public ::testing::Test
{
protected:
    // A test's fake clock is a local that is gone by the time this runs, so the shared pointer has
    // to be dropped here or the next test would read a dead object. It also runs after a failed
    // ASSERT.
    void TearDown() override { Platform::setClock(nullptr); }
};

} // namespace

TEST_F(AdminProperties, AFreshControlShowsEmptyBoxesAndAMaskedPassword)
{
    TrendmillAdmin1 control;
    Properties1 page;
    page.SelectionChanged({&control});
    EXPECT_EQ(page.txtTrendmillMode->text(), QString());
    // Compared with the control's own value, so the test doesn't depend on which address a fresh
    // control holds.
    EXPECT_EQ(page.txtLocalIP->text(), control.LocalIP());
    EXPECT_EQ(page.txtLocalPort->text(), QStringLiteral("0"));
    EXPECT_EQ(page.txtTrendmillAdminIP->text(), QString());
    EXPECT_EQ(page.txtTrendmillAdminPassword->text(), QString());
    EXPECT_EQ(page.txtTrendmillAdminPassword->echoMode(), QLineEdit::Password);
    // Filling the boxes changes their text too, but must not count as an edit.
    EXPECT_FALSE(page.Changed());
    EXPECT_FALSE(page.cmdApply->isEnabled());
    // Captions, each just before its box in the tab order.
    EXPECT_EQ(page.lblTrendmillAdminPassword->text(), QStringLiteral("TrendmillAdminPassword:"));
    EXPECT_EQ(page.lblTrendmillAdminPassword->buddy(), page.txtTrendmillAdminPassword);
}

TEST_F(AdminProperties, ApplyWritesThroughTheSettersAndTheControlUsesIt)
{
    // This fixed moment decides both the name of the trace file and the 21:07:09 stamp looked for
    // below.
    Platform::FakeClock clock(QDateTime(QDate(2024, 5, 6), QTime(21, 7, 9), Qt::LocalTime));
    Platform::setClock(&clock);
    StripChartServer server;
    server.password = "pa55";
    server.replies[5010] = {StripChartServer::frame(1010, "Chart Is Stopped")};
    TrendmillAdmin1 control;
    control.setTrace(true);
    ASSERT_TRUE(control.setTrendmillAdminPort(server.port()));
    QStringList events;
    // Both signals go into one list with a prefix each, so their relative order can be checked.
    QObject::connect(&control, &TrendmillAdmin1::NewError,
                     [&](const QString &t) { events << QStringLiteral("E:") + t; });
    QObject::connect(&control, &TrendmillAdmin1::NewStatusMsg,
                     [&](const QString &t) { events << QStringLiteral("S:") + t; });

    Properties1 page;
    // The null entry stands for a selected object the page can't use; it must be passed over.
    page.SelectionChanged({&control, nullptr});
    const quint16 localPort = freePort();
    QTest::keyClicks(page.txtTrendmillAdminIP, QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(page.Changed());
    EXPECT_TRUE(page.cmdApply->isEnabled());
    QTest::keyClicks(page.txtTrendmillAdminPassword, QStringLiteral("pa55"));
    page.txtLocalPort->setText(QString::number(localPort));
    page.txtLocalIP->setText(QStringLiteral("127.0.0.1"));
    page.txtTrendmillMode->setText(QStringLiteral("server mode")); // not a mode
    page.cmdApply->click();

    EXPECT_FALSE(page.Changed());
    EXPECT_EQ(control.TrendmillAdminIP(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(control.TrendmillAdminPassword(), QStringLiteral("pa55"));
    EXPECT_EQ(control.LocalPort(), localPort);
    // The lower-case text was not taken as a mode. Unlike a bad port, it doesn't stop the other
    // boxes from being applied.
    EXPECT_TRUE(control.TrendmillMode().isEmpty());
    QByteArray trace;
    ASSERT_TRUE(Platform::readWholeFile(TrendmillAdmin1::traceFile(QDate(2024, 5, 6)), &trace));
    // The trace tells that the password was set but leaves the value out.
    EXPECT_TRUE(trace.contains("21:07:09  TM PW param set to \r\n\r\n"));
    EXPECT_FALSE(trace.contains("pa55"));

    // The control connects from the applied local end and logs on with the password.
    ASSERT_TRUE(control.Connect());
    EXPECT_EQ(server.logOnBytes, QByteArray("pa55"));
    EXPECT_EQ(server.clientPort(), localPort);
    EXPECT_EQ(control.LocalIP(), QStringLiteral("127.0.0.1"));
    // value() gives an empty string when there are too few events, so a missing message fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(events.value(1), QStringLiteral("S:Password Accepted."));

    // A mode applied while logged on goes to the program at once.
    page.SelectionChanged({&control});
    page.txtTrendmillMode->setText(QStringLiteral("Server Mode"));
    page.buttons->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(page.result(), QDialog::Accepted);
    // Waiting here keeps events running, so the frame can travel; it gives up after 5000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.codes().contains(5008); }, 5000));
}

TEST_F(AdminProperties, ALocalPortOutOfRangeIsRefusedAndNothingIsWritten)
{
    Platform::ScriptedPrompter prompter;
    TrendmillAdmin1 control;
    Properties1 page;
    page.SelectionChanged({&control});
    // One value above the range, one below, and two that are no number; an empty box is not read
    // as 0.
    for (const char *bad : {"70000", "-1", "abc", ""}) {
        SCOPED_TRACE(bad);
        prompter.asked.clear();
        // A valid edit beside the bad port: it must stay unwritten, so the port has to be checked
        // before any setter is called.
        page.txtTrendmillAdminPassword->setText(QStringLiteral("new"));
        page.txtLocalPort->setText(QString::fromLatin1(bad));
        EXPECT_FALSE(page.ApplyChanges());
        EXPECT_EQ(prompter.messages(),
                  QStringList{QStringLiteral("LocalPort must be a whole number from 0 to 65535.")});
        EXPECT_TRUE(control.TrendmillAdminPassword().isEmpty());
        // The edits stay pending, so the user can correct the port and apply again.
        EXPECT_TRUE(page.Changed());
    }
}
