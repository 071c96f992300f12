/*
 * Loads a background picture with its companion files and puts the result on the map and in the
 * settings. LoadBackground reads and checks the picture, temperature file and unit caption before
 * it changes the map, then tells the window through optional hooks. The menu handler chooses the
 * file, stores the choice, loads the matching colours and redraws. Colours come from the picture's
 * scheme file or from the defaults, and both ways end in colorsLoaded. A separate helper converts
 * BMP files to JPEG.
 */
#include "skymap/layers/background/BackgroundPicture.h"

#include "skymap/MapView.h"
#include "skymap/layers/background/BmpFile.h"
#include "skymap/layers/background/HltFile.h"
#include "skymap/layers/sky/SkyDrawing.h"

#include "astro/ModuleHorizel.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "settings/MainSettings.h"
#include "text/FileRoutines.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <exception>
#include <utility>

namespace SkyMap {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Error numbers of a picture that cannot be taken.
constexpr int kErrInvalidPicture = 481;
// A header whose unit card cannot be cut out.
constexpr int kErrInvalidCall = 5;

QString conversionError(int code)
{
    return QStringLiteral("BMP Conversion Error: ") + QString::number(code);
}

} // namespace

// ---- BMP to JPEG ----------------------------------------------------------------------------

QString bmpToJpeg(const QString &sourceImgFile, const QString &destImgFile)
{
    // Each step runs even after an earlier one failed; the last failure is reported.
    QString report;
    QImageReader reader(sourceImgFile, "bmp");
    const QImage picture = reader.read();
    if (picture.isNull())
        report = conversionError(1);

    // The JPEG is made in memory and replaces the target whole: a full disk or a file
    // size limit is reported and leaves the old target, if any, as it was.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(75);
    // A picture that was not read writes nothing: the old target, if any, stays.
    if (picture.isNull() || !writer.write(picture)) {
        // This replaces code 1, so a picture that could not be read is reported as 3.
        report = conversionError(3);
        return report;
    }
    buffer.close();
    if (!Platform::writeFileAtomically(destImgFile, jpeg))
        report = conversionError(2);
    // An empty report means success.
    return report;
}

// ---- The background picture ---------------------------------------------------------------

BackgroundPicture::BackgroundPicture(MapView &map, MainSettings &settings,
                                     std::shared_ptr<DomeColorReference> reference)
    : m_map(map), m_settings(settings), m_reference(std::move(reference))
{
    // Callers may pass null; a private reference is made then, so m_reference can be used without
    // a check afterwards.
    if (!m_reference)
        m_reference = std::make_shared<DomeColorReference>();
}

QString BackgroundPicture::FITSHeader() const
{
    // Filled by the first successful load; until then the text below names the file from the
    // settings.
    if (m_fitsHeader)
        return *m_fitsHeader;
    return QStringLiteral("No FITS Header Info for ") + m_settings.BackgroundFile;
}

QString BackgroundPicture::fitsHeaderTitle() const
{
    return QStringLiteral("FITS Header for Background File: ") +
           FileRoutines::FileNameOnly(m_settings.BackgroundFile);
}

void BackgroundPicture::temperatureError(const QString &hlt, const QString &BKFN,
                                         const QString &description, int number) const
{
    Platform::prompter().message(
        QStringLiteral("There was an error opening the Temperature file: ") + kCrLf + hlt + kCrLf +
        QStringLiteral("For Background: ") + BKFN + kCrLf + description + kCrLf +
        QStringLiteral("Err Number: ") + blankSigned(number));
}

// Returns false while the old picture is still in place, and true once the new one has been taken,
// even if its dome colour reference then fails to load.
bool BackgroundPicture::LoadBackground(const QString &BKFN)
{
    // The picture, into a temporary image: the map's picture changes only when the
    // whole load succeeds.
    QImage picture;
    {
        QString readError;
        picture = readPicture(BKFN, &readError);
        if (picture.isNull()) {
            // A picture that fails to load is looked up on disk, to tell a missing file from one
            // that exists but cannot be decoded; message and error number follow from that.
            const bool missing = !QFileInfo::exists(BKFN);
            const QString why = missing ? QStringLiteral("File not found")
                                        : QStringLiteral("Invalid picture: ") + readError;
            Platform::prompter().message(
                QStringLiteral("There was an error opening the background file: ") + kCrLf + BKFN +
                kCrLf + why + kCrLf + QStringLiteral("Err Number: ") +
                blankSigned(missing ? kErrFileNotFound : kErrInvalidPicture));
            return false;
        }
    }

    const QString hlt = temperatureMapPath(BKFN);
    // A picture without a temperature file is not taken. This is told in the status text only, not
    // in a message box.
    if (!FileRoutines::FileExists(hlt)) {
        m_map.setStatusText(QStringLiteral("No HLT File Available"));
        return false;
    }

    HltReadResult hltRead = readHltFile(hlt);
    if (!hltRead.ok) {
        temperatureError(hlt, BKFN, hltRead.error, hltRead.errorNumber);
        return false;
    }

    // The flag belongs to the hooks' owner when one is supplied, otherwise to this object. It is
    // cleared before and after the caption scan, so a request set earlier does not outlast the
    // load.
    bool &abort = hooks.abortRequested ? *hooks.abortRequested : m_localAbort;
    abort = false;
    const UnitCaption caption = unitCaptionOf(hltRead.content.header);
    abort = false;
    if (!caption.ok) {
        temperatureError(hlt, BKFN, caption.error, kErrInvalidCall);
        return false;
    }

    // The export runs before anything is taken over, because the values are moved into the grid
    // further down. If writing fails, the load ends here and the old picture stays.
    if (ExportHLTtoCSV) {
        const QString csv = csvExportPath(BKFN);
        QString error;
        if (!Platform::writeFileAtomically(csv, csvExportText(hltRead.content.values), &error)) {
            temperatureError(hlt, BKFN, error, kErrFileAccess);
            return false;
        }
        // The request is good for one export and is cleared only after the file has been written.
        ExportHLTtoCSV = false;
        Platform::prompter().message(BKFN + QStringLiteral(" exported to") + kCrLf + kCrLf + csv);
    }

    // Everything was read: the picture and its map are taken together.
    m_map.setAllSkyPicture(picture.convertToFormat(QImage::Format_RGB32));
    // The values vector must not be read after this move; the header is still intact.
    m_temperatureMap.fillFromFile(std::move(hltRead.content.values));
    m_fitsHeader = hltRead.content.header;
    m_valueCaption = caption.caption;
    if (hooks.setValueCaption)
        hooks.setValueCaption(m_valueCaption);

    const QString sourceFile = hooks.sourceFile ? hooks.sourceFile() : QString();
    if (hooks.setFilesCaption)
        hooks.setFilesCaption(QStringLiteral("Radio Sources: ") +
                              FileRoutines::FileNameOnly(sourceFile) + kCrLf +
                              QStringLiteral("Background: ") + FileRoutines::FileNameOnly(BKFN));

    // Changes the setting in memory only; mnuBackgroundFile_Click writes it to the settings store.
    m_settings.BackgroundFile = BKFN;
    if (hooks.backgroundFileChanged)
        hooks.backgroundFileChanged(BKFN);

    const QString rdc = colorReferencePath(BKFN);
    const bool startingUp = hooks.startingUp && hooks.startingUp();
    // During startup a missing reference file is neither announced nor created, but an existing
    // one is still loaded below.
    if (!FileRoutines::FileExists(rdc) && !startingUp) {
        Platform::prompter().message(
            QStringLiteral("No Dome View Background Reference File exists for:") + kCrLf + BKFN +
            kCrLf + QStringLiteral("Please standby while one is created..."));
        // The map is passed in here, so the new picture has to be on it before this call.
        m_reference->CreateRADECColorFile(m_map, BKFN, hooks.reference);
    }
    // Tested again, because the file may have just been created, or may still be absent.
    if (FileRoutines::FileExists(rdc)) {
        QString error;
        if (!m_reference->LoadRADECColors(rdc, &error)) {
            temperatureError(hlt, BKFN, error, kErrFileAccess);
            // The picture is already in use, so this still counts as loaded; only the menu caption
            // is left unchanged.
            return true;
        }
    }

    if (hooks.setMenuCaption)
        hooks.setMenuCaption(QStringLiteral("Background File: ") +
                             FileRoutines::FileNameOnly(BKFN));
    return true;
}

void BackgroundPicture::mnuBackgroundFile_Click()
{
    const QString folder = Platform::programPath(QStringLiteral("Background")) + QLatin1Char('/');
    const QString chosen = Platform::prompter().openFileName(
        QStringLiteral("Load  Background File"), folder,
        QStringLiteral("Background pictures (*.bmp *.gif);;All files (*)"));
    // An empty name means the dialog was cancelled, and nothing changes.
    if (chosen.isEmpty() || FileRoutines::FileNameOnly(chosen) == QLatin1String("*.bmp;*.gif"))
        return;
    try {
        // LoadBackground has already told the user why it failed, so no second message is shown.
        // The stored setting and the colours stay as they were.
        if (!LoadBackground(chosen))
            return;
        m_settings.BackgroundFile = chosen;
        Platform::SaveSetting(QStringLiteral("Horizel1"), QStringLiteral("Settings"),
                              QStringLiteral("BackgroundFile"), chosen);
        // Reads the picture's name from m_settings, so it must follow the assignment above. The
        // redraw comes last, to use the new colours.
        LoadBackgroundColors();
        m_map.RefreshView();
    } catch (const std::exception &e) {
        Platform::prompter().message(QStringLiteral("Error Loading: ") + chosen + kCrLf +
                                     QString::fromLocal8Bit(e.what()));
    }
}

void BackgroundPicture::mnuConvertHLTtoCSV_Click()
{
    // Set before the file is chosen, because the export is done inside LoadBackground as part of
    // an ordinary load; the chosen picture also becomes the background.
    ExportHLTtoCSV = true;
    mnuBackgroundFile_Click();
}

void BackgroundPicture::setDefaultColors()
{
    if (hooks.getColorDefaults)
        hooks.getColorDefaults();
    // Null tells the colorsChanged hook that the defaults apply and there is no scheme.
    colorsLoaded(nullptr);
}

void BackgroundPicture::colorsLoaded(const ColorScheme *scheme)
{
    // Taken from the settings, so callers have to put the new colours there first.
    m_map.blankScreenColor = windowsColor(m_settings.BlankScreenColor);
    if (hooks.colorsChanged)
        hooks.colorsChanged(scheme);
}

// Falls back to the defaults when no picture is set, when the picture or its scheme file cannot be
// read, or when the scheme is invalid. Only the last case shows a message, as a picture without a
// scheme is normal.
void BackgroundPicture::LoadBackgroundColors()
{
    const QString picture = m_settings.BackgroundFile.trimmed();
    if (picture.isEmpty() || !ModuleHorizel::FileReadable(picture)) {
        setDefaultColors();
        return;
    }
    const QString clr = colorSchemePath(picture);
    if (!ModuleHorizel::FileReadable(clr)) {
        setDefaultColors();
        return;
    }
    const ColorSchemeRead scheme = readColorScheme(clr);
    if (!scheme.ok) {
        Platform::prompter().message(QStringLiteral("Error loading the color scheme:") + kCrLf +
                                     clr + scheme.error + kCrLf +
                                     QStringLiteral("Using default colors instead."));
        setDefaultColors();
        return;
    }
    applyColorScheme(scheme.scheme, m_settings);
    // The scheme is a local object, so the pointer given to the hook is valid only during this
    // call.
    colorsLoaded(&scheme.scheme);
}

void BackgroundPicture::Bmp2Jpg(const QString &SourceImgFile, const QString &DestImgFile)
{
    const QString report = bmpToJpeg(SourceImgFile, DestImgFile);
    // A successful conversion leaves the status text alone.
    if (!report.isEmpty())
        m_map.setStatusText(report);
}

} // namespace SkyMap
