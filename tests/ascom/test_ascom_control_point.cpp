// The control point loading a telescope definition that names the ASCOM driver: the
// chooser offers the configured Alpaca devices, the chosen one is connected through the
// real driver program, the site reaches it, and a move reaches the loopback telescope.
#include "../control_point/ControlPointTestSupport.h"

#include "AlpacaSimulator.h"

#include "platform/Prompter.h"

using namespace CpTest;

namespace {

QString ascomDefinition(const QString &deviceIni)
{
    return QStringLiteral("AZERR = 0.5\r\nELERR = 0.5\r\nELMIN = 0\r\nELRANGE = 90\r\n"
                          "AZMIN = 0\r\nAZRANGE = 360\r\nAZTIMEOUT = 20\r\nELTIMEOUT = 20\r\n"
                          "LATITUDE =  52.5\r\nLONGITUDE =  355.25\r\nPARKAZ = 180\r\n"
                          "PARKEL = 10\r\nDEVICEINI = ") +
           deviceIni + QStringLiteral("\r\nDRIVER = ASCOM_Axis_Driver\r\n");
}

} // namespace

TEST(AscomControlPoint, TheChosenDeviceIsConnectedAndMoves)
{
    AlpacaSimulator sim;
    setting("AlpacaDevices", " 192.0.2.7:11111/0 ;; bad|entry; " + sim.address());
    Platform::ScriptedPrompter prompts;
    prompts.answer(QStringLiteral("2"));
    ControlPointUnderTest cp;
    const QString path = writeDefinition("Dish", ascomDefinition("CHOOSER|USELATLNG=True|"));
    ASSERT_TRUE(cp.core.LoadTelescopeDefinition(path)) << cp.core.panel().LBLS.toStdString();

    // The chooser listed the configured devices, the broken entry left out.
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked.front().title, "Telescope Chooser");
    EXPECT_EQ(prompts.asked.front().text, "Choose the telescope (its number):\r\n"
                                          "1  192.0.2.7:11111/0\r\n2  " +
                                              sim.address());
    EXPECT_TRUE(sim.connected);
    EXPECT_EQ(cp.core.panel().LBLDriverID, "ASCOM 01.00.000");
    EXPECT_EQ(cp.core.panel().LBLDriverName, "Driver: ASCOM_Axis_Driver");
    // The site of the definition, with the option, converted to east-positive.
    EXPECT_DOUBLE_EQ(sim.siteLatitude, 52.5);
    EXPECT_DOUBLE_EQ(sim.siteLongitude, 4.75);

    // A position read and a move through the control point's driver.
    sim.azimuth = 77.25;
    cp.core.ReadAZ();
    EXPECT_DOUBLE_EQ(cp.core.ActualAZ, 77.25);
    ASSERT_TRUE(cp.core.rot()->let("EL", 45).ok);
    EXPECT_EQ(cp.core.rot()->waitForHalted(20), Platform::DriverLink::HaltedWait::Halted);
    EXPECT_DOUBLE_EQ(sim.altitude, 45.0);
    EXPECT_DOUBLE_EQ(sim.azimuth, 77.25);
    ASSERT_TRUE(cp.core.rot()->call("Park").ok);
    EXPECT_EQ(cp.core.rot()->waitForHalted(20), Platform::DriverLink::HaltedWait::Halted);
    EXPECT_TRUE(sim.atPark);

    cp.core.UnloadTelescope();
    EXPECT_FALSE(sim.connected);
}

TEST(AscomControlPoint, ACancelledChooserFailsTheConnection)
{
    AlpacaSimulator sim;
    setting("AlpacaDevices", sim.address());
    Platform::ScriptedPrompter prompts; // no answer: the input box is cancelled
    ControlPointUnderTest cp;
    auto client = cp.loggedOnClient();
    const QString path = writeDefinition("Dish", ascomDefinition("CHOOSER|"));
    const int from = client->lines.size();
    EXPECT_FALSE(cp.core.LoadTelescopeDefinition(path));
    ASSERT_GE(client->waitFor("MSG: Failed to connect to ASCOM_Axis_Driver", 5000, from), 0);
    // The driver's own text says why, first, and the status line repeats it.
    const QString why = QStringLiteral("ASCOM driver name not supplied in connection request.");
    EXPECT_EQ(client->since(from).first(), "MSG: " + why);
    EXPECT_EQ(cp.core.panel().LBLS,
              "Telescope not loaded: failed to connect to ASCOM_Axis_Driver: " + why);
    EXPECT_EQ(prompts.asked.size(), 1u);
    EXPECT_TRUE(prompts.messages().isEmpty());
    EXPECT_FALSE(sim.connected);
    EXPECT_TRUE(sim.requests.isEmpty());
    EXPECT_EQ(cp.core.rot(), nullptr);
}

TEST(AscomControlPoint, WithNoDeviceConfiguredTheChooserSaysSo)
{
    Platform::ScriptedPrompter prompts;
    ControlPointUnderTest cp;
    const QString path = writeDefinition("Dish", ascomDefinition(QString()));
    EXPECT_FALSE(cp.core.LoadTelescopeDefinition(path));
    EXPECT_EQ(prompts.messages(), QStringList{"No ASCOM Alpaca telescope is configured."});
    EXPECT_EQ(cp.core.panel().txtStatus, "Failed to connect to ASCOM_Axis_Driver");
}
