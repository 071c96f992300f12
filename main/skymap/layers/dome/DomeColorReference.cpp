/*
 * Keeps a table of background colours by RA and Dec, samples it from the drawn map and stores it
 * in a file beside the background. CreateRADECColorFile waits for a running redraw, switches the
 * map to background only, redraws it, samples the picture, writes the table and then restores the
 * switches. LoadRADECColors goes the other way and replaces the table only after a full read.
 * encode and decode share one layout: little-endian 32-bit numbers in table order.
 */
#include "skymap/layers/dome/DomeColorReference.h"

#include "skymap/MapView.h"
#include "skymap/layers/background/BackgroundFiles.h"
#include "skymap/layers/sky/SkyDrawing.h"

#include "binary/LittleEndian.h"
#include "platform/AtomicFile.h"
#include "platform/Prompter.h"
#include "platform/Wait.h"

#include <QFile>

namespace SkyMap {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Packs red into the lowest byte and drops alpha: red 255, green 128, blue 0 gives 255 + 128 * 256
// = 33023.
qint32 windowsColorOf(QRgb rgb)
{
    return static_cast<qint32>(static_cast<quint32>(qRed(rgb)) |
                               (static_cast<quint32>(qGreen(rgb)) << 8) |
                               (static_cast<quint32>(qBlue(rgb)) << 16));
}

// Gives back the hourglass however the command ends.
class BusyCursor
{
public:
    explicit BusyCursor(const std::function<void(bool)> &hook) : m_hook(hook)
    {
        if (m_hook)
            m_hook(true);
    }
    ~BusyCursor()
    {
        if (m_hook)
            m_hook(false);
    }
    // A copy would call the hook with false a second time.
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    // A reference, so the hook must outlive this object; CreateRADECColorFile's `hooks` argument
    // does.
    const std::function<void(bool)> &m_hook;
};

} // namespace

DomeColorReference::DomeColorReference() = default;

// kFileBytes must allow four bytes for each entry of RADECColors, as the loop fills the buffer by
// that step.
QByteArray DomeColorReference::encode() const
{
    QByteArray out(static_cast<qsizetype>(kFileBytes), '\0');
    char *p = out.data();
    for (const qint32 v : RADECColors) {
        LittleEndian::putI32(p, v);
        p += 4;
    }
    return out;
}

// Only whole entries count: 10 bytes fill two entries, and the rest become kNoColorSample, so no
// old sample survives. Bytes past kEntries numbers are ignored.
void DomeColorReference::decode(const QByteArray &bytes)
{
    const qsizetype whole = std::min<qsizetype>(bytes.size() / 4, kEntries);
    for (qsizetype k = 0; k < whole; ++k)
        RADECColors[static_cast<size_t>(k)] = LittleEndian::getI32(bytes.constData() + 4 * k);
    for (qsizetype k = whole; k < kEntries; ++k)
        RADECColors[static_cast<size_t>(k)] = kNoColorSample;
}

bool DomeColorReference::write(const QString &path, QString *error) const
{
    return Platform::writeFileAtomically(path, encode(), error);
}

bool DomeColorReference::LoadRADECColors(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    // Only the table's own size is read; anything after it is not the table.
    const QByteArray bytes = file.read(kFileBytes);
    // Tested before the size, so a failed read is reported with its own cause and not as a short
    // file.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    // A short file is a damaged one (a reference is only ever written whole): refused,
    // and the samples already held stay.
    if (bytes.size() < kFileBytes) {
        if (error)
            *error = QStringLiteral("Input past end of file: %1 holds %2 bytes, %3 are needed.")
                         .arg(path)
                         .arg(bytes.size())
                         .arg(kFileBytes);
        return false;
    }
    decode(bytes);
    return true;
}

// Takes one sample per degree, 361 x 181 points, with both ends included: i = 0 is 0 h and i = 360
// is 24 h. The second index is Dec + 90, so 6 h, -30 degrees is stored at (90, 60).
void DomeColorReference::sample(const MapView &map)
{
    const QImage &pic = map.pic1();
    for (int i = 0; i <= 360; ++i) {
        const int x = pixelIndex(map.RA2Pix(i / 15.0));
        for (int d = -90; d <= 90; ++d) {
            const int y = pixelIndex(map.Dec2Pix(d));
            // QImage::pixel needs coordinates inside the image; points off the picture are marked
            // as having no sample.
            const bool inside = x >= 0 && y >= 0 && x < pic.width() && y < pic.height();
            set(i, d + 90, inside ? windowsColorOf(pic.pixel(x, y)) : kNoColorSample);
        }
    }
}

bool DomeColorReference::CreateRADECColorFile(MapView &map, const QString &bkFile,
                                              const CreateHooks &hooks)
{
    const QString rdc = colorReferencePath(bkFile);
    const BusyCursor cursor(hooks.busyCursor);

    // A redraw that yielded to the event loop cannot finish while this command waits
    // inside it, so the wait has a deadline.
    if (map.BusyDrawing) {
        map.setStatusText(QStringLiteral("Waiting for Drawing to Complete."));
        const Platform::WaitResult waited =
            Platform::waitUntil([&map] { return !map.BusyDrawing; }, hooks.redrawWaitMs);
        // Giving up here needs no restoring, since only the status text has been touched so far.
        if (waited != Platform::WaitResult::Done) {
            map.setStatusText(QString());
            Platform::prompter().message(
                QStringLiteral("The map is still drawing: the Dome View Color Reference File "
                               "was not created for:") +
                kCrLf + bkFile);
            return false;
        }
    }

    SharedState &shared = *map.shared;
    // Remembered because real-time mode and the clock are switched off for the sampling, to keep
    // the view still; SetRealTime brings the mode back at the end.
    const bool wasRealTime = shared.RealTimeMode;
    map.setClockEnabled(false);
    shared.RealTimeMode = false;

    const bool wasShowLabels = map.display.ShowLabels;
    const bool wasShowDome = map.ShowDomeView;
    // Labels and the dome are hidden so that their pixels are not taken for background colours.
    map.display.ShowLabels = false;
    map.ShowDomeView = false;
    if (hooks.hideLabelPictures)
        hooks.hideLabelPictures();

    // The samples are the picture's colours, so the background is shown for the
    // sampling even when the view has it switched off.
    const qint16 wasShowBackground = map.currentView().ShowBackground;
    map.currentView().ShowBackground = kFlagTrue;
    // Must be set before ResetView, so that the picture sample reads has been made with the
    // background alone.
    map.BackgroundOnly = true;
    map.ResetView(1);

    map.setStatusText(QStringLiteral("Creating Dome View Color Reference File..Wait."));
    sample(map);
    QString error;
    // On failure the new samples stay in RADECColors; only the file is missing them.
    const bool written = write(rdc, &error);

    // The switches go back whether or not the file was written, and ahead of SetRealTime and the
    // message, so that whatever those set off finds the user's own settings.
    map.BackgroundOnly = false;
    map.currentView().ShowBackground = wasShowBackground;
    map.display.ShowLabels = wasShowLabels;
    map.ShowDomeView = wasShowDome;

    if (wasRealTime)
        map.SetRealTime();

    if (written) {
        Platform::prompter().message(
            QStringLiteral("Finished Creating Dome View Color Reference File") + kCrLf + rdc);
    } else {
        Platform::prompter().message(
            QStringLiteral("The Dome View Color Reference File could not be written:") + kCrLf +
            error);
    }
    return written;
}

} // namespace SkyMap
