/*
 * Saves the sky map or the dome view as a JPEG and converts other image files to JPEG. Both save
 * commands ask for a target, remember its folder in the settings, fetch the picture from the host
 * and show a message if saving fails. Saving and converting share one encoder, which builds the
 * whole JPEG in memory, so the target file is not touched until the bytes are complete. The
 * conversion reports through a returned status text instead of a message.
 */
#include "settings/MapPictures.h"

#include "astro/DateTimeValue.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "settings/PathText.h"
#include "settings/SettingsIO.h"
#include "text/FileRoutines.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

namespace MapPictures {

namespace {

const QString kPicSaveDir = QStringLiteral("PicSaveDir");

// Pads but does not shorten: 5 becomes "05" while 2026 would stay four digits, so a year has to be
// reduced by the caller.
QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

// JPEG bytes of the image; false with the writer's error code when it cannot be encoded.
bool encodeJpeg(const QImage &image, QByteArray *out, int *code, QString *error)
{
    QBuffer buffer(out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(kJpegQuality);
    // A null image is caught before the writer runs, so the writer has no error text of its own
    // and the message below supplies one.
    if (image.isNull() || !writer.write(image)) {
        if (code)
            *code = static_cast<int>(writer.error());
        if (error)
            *error = image.isNull() ? QStringLiteral("There is no picture to save.")
                                    : writer.errorString();
        return false;
    }
    return true;
}

void savePicture(const QImage &image, const QString &target)
{
    QString error;
    if (!saveJpeg(image, target, &error))
        Platform::prompter().message(QStringLiteral("An error occured saving JPEG image file\n") +
                                         target + QLatin1Char('\n') + error,
                                     Platform::MsgButtons::Ok, Platform::MsgIcon::None,
                                     QStringLiteral("JPEG Image Save Error"));
}

// Steps 1 to 3 of both save commands: the target chosen by the user, or empty.
QString askTarget(const ViewSet &views)
{
    const QString folder =
        SettingsIO::getSetting(kPicSaveDir, Platform::programFolder() + QLatin1Char('/'));
    const QString chosen = Platform::prompter().saveFileName(
        QStringLiteral("Save Chart to JPEG Image File"), folder,
        QStringLiteral("JPEG Image File (*.jpg)"), proposedPictureName(views.Views[0].ViewDate));
    // An empty name means the dialog was cancelled; the remembered folder then stays as it was.
    if (chosen.isEmpty())
        return {};
    const QString target = PathText::withDefaultExtension(chosen, QStringLiteral("jpg"));
    // Stored before the picture is drawn or written, so the folder is remembered even when the
    // save itself fails.
    SettingsIO::saveSetting(kPicSaveDir, FileRoutines::PathOnly(target));
    return target;
}

} // namespace

QString proposedPictureName(double viewDate)
{
    const DateTimeValue::Parts p = DateTimeValue::toParts(viewDate);
    // Running from year down to second makes the names sort by time within one century.
    return twoDigits(p.year % 100) + twoDigits(p.month) + twoDigits(p.day) + twoDigits(p.hour) +
           twoDigits(p.minute) + twoDigits(p.second) + QStringLiteral(".jpg");
}

bool saveJpeg(const QImage &image, const QString &path, QString *error)
{
    QByteArray bytes;
    if (!encodeJpeg(image, &bytes, nullptr, error))
        return false;
    return Platform::writeFileAtomically(path, bytes, error);
}

QString convertToJpg(const QString &sourcePath, const QString &jpgPath, const char *format,
                     const QString &errorPrefix)
{
    QString status;
    // Each report replaces the one before it, so the caller sees the last failure.
    auto report = [&](int code) { status = errorPrefix + QString::number(code); };

    // Open the source, then read it.
    QFile source(sourcePath);
    const bool opened = source.open(QIODevice::ReadOnly);
    if (!opened)
        report(static_cast<int>(QImageReader::FileNotFoundError));
    QImage image;
    if (opened) {
        QImageReader reader(&source, format);
        image = reader.read();
        if (image.isNull())
            report(static_cast<int>(reader.error()));
    }
    // The picture is decoded by now; closing here releases the source before the destination is
    // written, which matters if both paths name the same file.
    source.close();
    // Encode and write the destination; nothing is written without a picture.
    QByteArray bytes;
    int code = 0;
    if (!encodeJpeg(image, &bytes, &code, nullptr)) {
        report(code);
        return status;
    }
    // The write's own error text is dropped, because the status carries just a prefix and a code.
    if (!Platform::writeFileAtomically(jpgPath, bytes))
        report(static_cast<int>(QImageWriter::DeviceError));
    return status;
}

QString Png2Jpg(const QString &pngPath, const QString &jpgPath)
{
    return convertToJpg(pngPath, jpgPath, "png", QStringLiteral("PNG Conversion Error: "));
}

void mnuSaveImage(const ViewSet &views, OptionsHost &host)
{
    const QString target = askTarget(views);
    if (target.isEmpty())
        return;
    // The beam flag and sidereal time come from the current view, whereas the proposed name came
    // from element 0.
    const ViewRecord &view = views.current();
    savePicture(host.mapPicture(isSet(view.ShowBeam), view.LMST), target);
}

void mnuSaveDomePic(const ViewSet &views, OptionsHost &host)
{
    const QString target = askTarget(views);
    if (target.isEmpty())
        return;
    savePicture(host.domePicture(), target);
}

} // namespace MapPictures
