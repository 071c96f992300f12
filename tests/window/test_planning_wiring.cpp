// The planning tools on a real main window: the ephemeris import exchanges the map's
// track through the Tools menu's command, and the FITS conversion fills the
// background's own temperature map.
#include "WindowFakes.h"

#include "window/SkyServices.h"
#include "window/StartUp.h"
#include "window/WindowDialogs.h"

#include "dialogs/ModalRunner.h"
#include "observing/FormEphemeris.h"
#include "observing/FormFITS.h"
#include "platform/Internet.h"
#include "platform/SettingsStore.h"
#include "skymap/layers/background/BackgroundPicture.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <fitsio.h>

using namespace Horizel;

namespace {

// The fixture runs menu commands without showing the main window. start() builds a core on the
// real sky services, command() picks an entry of the dialogs' tool table by name, and the test
// calls its handler directly, then reads the outcome from the map's layers, the options or the
// background. SetUp must come before start(), because Form_Load runs against the stored settings
// and the offline override. Input files live in a temporary folder that goes away with the
// fixture.
class PlanningWiringTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Platform::setOnlineOverride(false);
        for (const char *key : {"FirstUse", "AutoNews"})
            Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QString::fromLatin1(key),
                                  QStringLiteral("False"));
    }
    void TearDown() override
    {
        // The runner and the online override are set through free functions and outlive the
        // fixture, so both are put back here; otherwise the next test would inherit this one's
        // answers.
        Dialogs::setModalRunner({});
        Platform::setOnlineOverride(std::nullopt);
        WindowTest::TearDown();
    }
    std::unique_ptr<FormMainCore> start()
    {
        auto core = std::make_unique<FormMainCore>(&skyWindowServices);
        // The size is set before Form_Load because loading already draws the map.
        sky(*core).mapView().setPictureSize(480, 240);
        core->Form_Load();
        return core;
    }
    static SkyMapService &sky(FormMainCore &core)
    {
        return dynamic_cast<SkyMapService &>(core.map());
    }
    static MenuCommand command(WindowDialogs &dialogs, const char *name)
    {
        for (const MenuCommand &c : dialogs.toolCommands())
            if (c.name == QLatin1String(name))
                return c;
        // An unknown name gives a default-constructed command, so callers check enabled before
        // they call the handler.
        return {};
    }
    QString writeTable(const QString &name, int points)
    {
        QStringList lines = {"Ephemeris Generator",
                             " Date__(UT)__HR:MN     R.A._____(ICRF)_____DEC  APmag   S-brt",
                             "****************", "$$SOE"};
        // Each point takes one day from the 10th on: three points give 10, 11 and 12 December.
        // More than 22 would run past the 31st.
        for (int i = 0; i < points; ++i)
            lines << QStringLiteral(" 2026-Dec-%1 00:00     10 00 00.00 +20 00 00.0  -1.2  0.5")
                         .arg(10 + i);
        lines << "$$EOE"
              << "****************";
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines.join("\r\n").toLatin1() + "\r\n");
        return f.fileName();
    }
    // The ephemeris window, run modally: loads `path`, then OK or Cancel.
    void answerEphemeris(const QString &path, bool ok)
    {
        // The path and the answer are captured by value because the dialog runs later, when the
        // handler is called.
        Dialogs::setModalRunner([path, ok](QDialog &d) {
            auto *w = qobject_cast<FormEphemeris *>(&d);
            ASSERT_NE(w, nullptr);
            w->txtFile->setText(path);
            w->cmdLoad->click();
            (ok ? w->cmdOK : w->cmdCancel)->click();
        });
    }

    QTemporaryDir dir;
};

TEST_F(PlanningWiringTest, EphemerisOkAndCancelExchangeTheTrack)
{
    auto core = start();
    WindowDialogs &dialogs = sky(*core).dialogs();
    const MenuCommand import = command(dialogs, "mnuImportEphemeris");
    ASSERT_TRUE(import.enabled);
    EXPECT_FALSE(core->options().checks.mnuShowEphemEnabled);

    answerEphemeris(writeTable("three.txt", 3), true);
    import.handler();
    const auto &track = sky(*core).skyLayers().EphemerisTrack;
    // Three table rows give a size of 4, as the points sit at indexes 1 to 3.
    ASSERT_EQ(track.size(), 4);
    EXPECT_NEAR(track[1].RA, 10.0, 1e-12);
    EXPECT_NEAR(track[3].Dec, 20.0, 1e-12);
    EXPECT_TRUE(core->options().checks.mnuShowEphem);
    EXPECT_TRUE(core->options().checks.mnuShowEphemEnabled);
    EXPECT_EQ(core->state.settings.EphemerisFile, dir.filePath("three.txt"));

    // Cancel keeps the map's track, although the window loaded another table.
    answerEphemeris(writeTable("five.txt", 5), false);
    import.handler();
    EXPECT_EQ(sky(*core).skyLayers().EphemerisTrack.size(), 4);
    EXPECT_EQ(core->state.settings.EphemerisFile, dir.filePath("three.txt"));
}

TEST_F(PlanningWiringTest, FitsConversionFillsTheBackgroundsTemperatureMap)
{
    auto core = start();
    WindowDialogs &dialogs = sky(*core).dialogs();
    const MenuCommand convert = command(dialogs, "mnuConvertFITS");
    ASSERT_TRUE(convert.enabled);
    convert.handler();
    FormFITS *window = nullptr;
    // The handler returns no pointer, so the window it opened is looked up among the top-level
    // widgets.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<FormFITS *>(w))
            window = f;
    ASSERT_NE(window, nullptr);

    fitsfile *f = nullptr;
    int status = 0;
    const QByteArray name = ("!" + dir.filePath("sky.fits")).toLocal8Bit();
    long axes[2] = {720, 360};
    // CFITSIO calls pass a failed status along, so one check after closing covers the whole
    // sequence.
    fits_create_file(&f, name.constData(), &status);
    fits_create_img(f, FLOAT_IMG, 2, axes, &status);
    std::vector<float> values(259200);
    // Each pixel holds 100 plus its zero-based column, the same in all 360 rows.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = 100.0f + static_cast<float>(i % 720);
    long first[2] = {1, 1};
    fits_write_pix(f, TFLOAT, first, 259200, values.data(), &status);
    fits_close_file(f, &status);
    ASSERT_EQ(status, 0);

    window->ConvertFITSToHLT(dir.filePath("sky.fits"));
    const SkyMap::BackgroundPicture &bg = sky(*core).background();
    // Columns count from 1 here: column 1 holds 100 + 0, column 720 holds 100 + 719 = 819.
    EXPECT_EQ(bg.TemperatureMapValue(1, 0), 100.0f);
    EXPECT_EQ(bg.TemperatureMapValue(720, 200), 819.0f);
    window->close();
}

} // namespace
