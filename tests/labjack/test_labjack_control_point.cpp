// The control point loading a telescope whose driver is the LabJack driver: the real
// control point, the real driver program with its simulator, a loopback client.
#include "ControlPointTestSupport.h"
#include "LabJackFiles.h"

#include "control_point/Form1.h"
#include "platform/Prompter.h"

#include <QAction>

using namespace CpTest;

TEST(LabJackControlPoint, LoadsConnectsAndReadsTheSimulatedAxes)
{
    LabJackFiles::write("DEVICE SIMULATOR\r\nSIM READ MS 2\r\nSIM AZ START 123.4\r\n"
                        "SIM EL START 45\r\n");
    Platform::ScriptedPrompter prompts;
    ControlPointUnderTest cp;
    auto client = cp.loggedOnClient();
    writeDefinition("Dish", fakeDefinition(QStringLiteral("LabJackAxisDriver")));
    int from = client->lines.size();
    client->send("TELESCOPENAME:Dish");
    ASSERT_GE(client->waitFor("TELESCOPENAME:Dish", 15000, from), 0);
    const QStringList lines = client->since(from);
    EXPECT_TRUE(lines.contains("MSG: Connected to LabJackAxisDriver"))
        << lines.join("\n").toStdString();
    EXPECT_TRUE(lines.contains("DRIVERID:LJ 01.02.000"));
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_TRUE(cp.core.TelescopeLoaded);
    // The definition's settings reached the driver.
    EXPECT_DOUBLE_EQ(cp.core.rot()->get("ELmin").value.toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(cp.core.rot()->get("AZerror").value.toDouble(), 0.5);

    from = client->lines.size();
    client->send("AZIMUTH?");
    const int at = client->waitForPrefix("AZIMUTH:", 10000, from);
    ASSERT_GE(at, 0);
    EXPECT_NEAR(client->lines.at(at).mid(8).trimmed().toDouble(), 123.4, 0.01);
    EXPECT_NEAR(cp.core.ActualAZ, 123.4, 0.01);
}

// Without a device the connection fails as a connection does: the operator is told in
// plain words, and no message box quotes the control point's own code.
TEST(LabJackControlPoint, WithoutADeviceLayerTheLoadFailsInPlainWords)
{
    LabJackFiles::write(""); // no DEVICE line: the "none" layer
    Platform::ScriptedPrompter prompts;
    ControlPointUnderTest cp;
    auto client = cp.loggedOnClient();
    writeDefinition("Dish", fakeDefinition(QStringLiteral("LabJackAxisDriver")));
    const int from = client->lines.size();
    client->send("TELESCOPENAME:Dish");
    ASSERT_GE(client->waitForPrefix("MSG:Could not load Dish", 15000, from), 0)
        << client->lines.join("\n").toStdString();
    EXPECT_FALSE(cp.core.TelescopeLoaded);
    EXPECT_EQ(cp.core.rot(), nullptr);
    const QStringList told = client->since(from);
    EXPECT_FALSE(told.filter("MSG: Failed to connect to LabJackAxisDriver").isEmpty())
        << told.join("\n").toStdString();
    for (const QString &box : prompts.messages())
        EXPECT_FALSE(box.contains("Line: ")) << box.toStdString();
    EXPECT_TRUE(told.filter("ROT.").isEmpty()) << told.join("\n").toStdString();
}

// The operator's own load, from the File menu of the control point's window.
TEST(LabJackControlPoint, TheOperatorsLoadWithoutADeviceQuotesNoCode)
{
    LabJackFiles::write(""); // no DEVICE line: the "none" layer
    Platform::ScriptedPrompter prompts;
    ControlPointUnderTest cp;
    ControlPoint::Form1 window(cp.core);
    window.show();
    const QString path =
        writeDefinition("Dish", fakeDefinition(QStringLiteral("LabJackAxisDriver")));
    prompts.answer(path);
    QAction *load = nullptr;
    for (QAction *a : window.findChildren<QAction *>()) {
        if (a->text() == QStringLiteral("&Load Telescope"))
            load = a;
    }
    ASSERT_NE(load, nullptr);
    load->trigger();
    ASSERT_FALSE(prompts.asked.empty());
    EXPECT_EQ(prompts.asked.front().kind, Platform::ScriptedPrompter::Kind::OpenFile);
    EXPECT_FALSE(cp.core.TelescopeLoaded);
    EXPECT_EQ(cp.core.rot(), nullptr);
    EXPECT_TRUE(cp.core.panel().txtStatus.startsWith("Failed to connect to LabJackAxisDriver"))
        << cp.core.panel().txtStatus.toStdString();
    for (const QString &box : prompts.messages()) {
        EXPECT_FALSE(box.contains("Line: ")) << box.toStdString();
        EXPECT_FALSE(box.contains("ROT.")) << box.toStdString();
    }
}

// The LabJack driver holds a stop until the host clears Halted. The operator's Manual Move
// > AZEL stops the antenna first and then moves it, and a client's move word after its
// STOP: moves it too: each move clears Halted before its axis command.
TEST(LabJackControlPoint, MovesAfterAStopTurnTheRotator)
{
    LabJackFiles::write("DEVICE SIMULATOR\r\nSIM SPEED 40\r\nSIM READ MS 2\r\n"
                        "SIM AZ START 100\r\nSIM EL START 20\r\n");
    Platform::ScriptedPrompter prompts;
    ControlPointUnderTest cp;
    auto client = cp.loggedOnClient();
    writeDefinition("Dish", fakeDefinition(QStringLiteral("LabJackAxisDriver")));
    const int from = client->lines.size();
    client->send("TELESCOPENAME:Dish");
    ASSERT_GE(client->waitFor("TELESCOPENAME:Dish", 15000, from), 0);
    ControlPoint::Core &core = cp.core;
    const auto position = [&core] {
        core.ReadAZ();
        core.ReadEL();
        return std::pair{core.ActualAZ, core.ActualEL};
    };
    ASSERT_NEAR(position().first, 100, 0.5);

    core.setRequestedBoxes("140", "30", "", "");
    core.mnuManualAZEL_Click();
    EXPECT_NEAR(position().first, 140, 0.5);
    EXPECT_NEAR(position().second, 30, 0.5);

    client->send("STOP:");
    client->send("AZIMUTH:120");
    EXPECT_TRUE(Platform::waitUntil([&] { return std::fabs(position().first - 120) <= 0.5; },
                                    20000) == Platform::WaitResult::Done)
        << position().first;
    client->send("STOP:");
    client->send("ELEVATION:40");
    EXPECT_TRUE(Platform::waitUntil([&] { return std::fabs(position().second - 40) <= 0.5; },
                                    20000) == Platform::WaitResult::Done)
        << position().second;
    EXPECT_TRUE(prompts.asked.empty());
}
