#include "observing/FitsConversion.h"
#include "text/CheckedNumber.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QtEndian>

#include <fitsio.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace FitsConversion {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The FITS library is loaded the first time a FITS file is read, not when the program
// starts: it brings curl with its TLS, Kerberos and LDAP libraries, some thirty in all,
// that every start would otherwise load and relocate for a tool few sessions open.
struct FitsLibrary
{
    decltype(&::ffdkopn) openDiskFile = nullptr;
    decltype(&::ffgerr) errorText = nullptr;
    decltype(&::ffclos) closeFile = nullptr;
    decltype(&::ffgipr) imageParameters = nullptr;
    decltype(&::ffghsp) headerSpace = nullptr;
    decltype(&::ffgrec) readRecord = nullptr;
    decltype(&::ffpscl) setScale = nullptr;
    decltype(&::ffgpxv) readPixels = nullptr;
    // Empty when every routine was found.
    QString problem;
};

template <typename F> void resolve(QLibrary &library, const char *name, F &routine)
{
    routine = reinterpret_cast<F>(library.resolve(name));
}

const FitsLibrary &fitsLibrary()
{
    static const FitsLibrary loaded = [] {
        FitsLibrary lib;
        // The library of the major version the program was built against; it stays
        // loaded for the rest of the process.
        QLibrary library(QStringLiteral("cfitsio"), CFITSIO_SONAME);
        if (!library.load()) {
            lib.problem = library.errorString();
            return lib;
        }
        resolve(library, "ffdkopn", lib.openDiskFile);
        resolve(library, "ffgerr", lib.errorText);
        resolve(library, "ffclos", lib.closeFile);
        resolve(library, "ffgipr", lib.imageParameters);
        resolve(library, "ffghsp", lib.headerSpace);
        resolve(library, "ffgrec", lib.readRecord);
        resolve(library, "ffpscl", lib.setScale);
        resolve(library, "ffgpxv", lib.readPixels);
        if (!lib.openDiskFile || !lib.errorText || !lib.closeFile || !lib.imageParameters ||
            !lib.headerSpace || !lib.readRecord || !lib.setScale || !lib.readPixels)
            lib.problem =
                QStringLiteral("%1 lacks a routine the conversion needs").arg(library.fileName());
        return lib;
    }();
    return loaded;
}

QString fitsError(int status)
{
    char text[FLEN_STATUS] = {};
    fitsLibrary().errorText(status, text);
    return QString::fromLatin1(text);
}

ReadResult failure(int number, const QString &text)
{
    ReadResult r;
    r.errorNumber = number;
    r.error = text;
    return r;
}

// Closes the file on every path out of readFits.
struct FitsFile
{
    fitsfile *f = nullptr;
    ~FitsFile()
    {
        if (f) {
            int status = 0;
            fitsLibrary().closeFile(f, &status);
        }
    }
};

} // namespace

ReadResult readFits(const QString &path)
{
    const FitsLibrary &lib = fitsLibrary();
    if (!lib.problem.isEmpty())
        return failure(48,
                       QStringLiteral("The FITS library cannot be loaded: %1").arg(lib.problem));
    FitsFile file;
    int status = 0;
    // The disk-file form takes the name as it stands: no cfitsio filename syntax
    // ("[1]", "+2", "mem://") is applied to what the user chose.
    const QByteArray name = QFile::encodeName(path);
    if (lib.openDiskFile(&file.f, name.constData(), READONLY, &status)) {
        file.f = nullptr;
        return failure(53, QStringLiteral("%1 cannot be read as a FITS file: %2")
                               .arg(QDir::toNativeSeparators(path), fitsError(status)));
    }
    int bitpix = 0;
    int naxis = 0;
    long naxes[3] = {0, 0, 0};
    if (lib.imageParameters(file.f, 3, &bitpix, &naxis, naxes, &status))
        return failure(321, QStringLiteral("The file holds no image: %1").arg(fitsError(status)));
    if (bitpix != FLOAT_IMG || naxis != 2 || naxes[0] != kColumns || naxes[1] != kRows) {
        return failure(
            321, QStringLiteral("This image cannot be made into a temperature map: it is %1 with "
                                "BITPIX %2, and the map needs 720 x 360 values with BITPIX -32. "
                                "Save the image from SkyView with the parameters listed.")
                     .arg(naxis == 2 ? QStringLiteral("%1 x %2").arg(naxes[0]).arg(naxes[1])
                                     : QStringLiteral("of %1 axes").arg(naxis))
                     .arg(bitpix));
    }

    ReadResult r;
    int keys = 0;
    int more = 0;
    if (lib.headerSpace(file.f, &keys, &more, &status))
        return failure(321, fitsError(status));
    for (int i = 1; i <= keys && r.image.cards.size() < kMaxCards; ++i) {
        char card[FLEN_CARD] = {};
        if (lib.readRecord(file.f, i, card, &status))
            return failure(321, fitsError(status));
        r.image.cards << QString::fromLatin1(card).trimmed();
    }
    if (r.image.cards.size() < kMaxCards)
        r.image.cards << QStringLiteral("END");

    // The values as stored, whatever BSCALE and BZERO say.
    lib.setScale(file.f, 1.0, 0.0, &status);
    r.image.values.assign(static_cast<size_t>(kColumns) * kRows, 0.0f);
    long first[2] = {1, 1};
    int anyNull = 0;
    if (lib.readPixels(file.f, TFLOAT, first, static_cast<LONGLONG>(r.image.values.size()), nullptr,
                       r.image.values.data(), &anyNull, &status))
        return failure(
            62, QStringLiteral("The image values cannot be read: %1").arg(fitsError(status)));
    r.ok = true;
    return r;
}

QString headerText(const QStringList &cards)
{
    QString text;
    for (const QString &card : cards)
        text += card + kCrLf;
    return text;
}

QByteArray littleEndianBytes(const std::vector<float> &values)
{
    QByteArray bytes(static_cast<qsizetype>(values.size()) * 4, Qt::Uninitialized);
    for (size_t i = 0; i < values.size(); ++i) {
        quint32 bits = 0;
        std::memcpy(&bits, &values[i], 4);
        qToLittleEndian(bits, bytes.data() + i * 4);
    }
    return bytes;
}

Range rangeOf(const std::vector<float> &values)
{
    Range r;
    for (float v : values) {
        // A pixel that is no finite number (NaN, an infinity) has no place on the scale:
        // the scale comes from the finite values.
        if (!std::isfinite(v))
            continue;
        if (v > r.maximum)
            r.maximum = v;
        if (v < r.minimum)
            r.minimum = v;
    }
    return r;
}

GreyScale greyScale(const Range &range)
{
    GreyScale g;
    g.m = range.minimum > 0.0f ? range.minimum : 1.0;
    if (!(range.maximum > 0.0f))
        return g;
    g.s = (std::log(static_cast<double>(range.maximum)) - std::log(g.m)) / 255.0;
    if (g.s == 0.0)
        g.s = 1.0;
    g.ok = true;
    return g;
}

int greyLevel(float v, const GreyScale &g)
{
    double w = v == 0.0f ? 1.0 : static_cast<double>(v);
    w -= g.m;
    // A NaN or an infinity is drawn as the bottom of the scale.
    if (!(w > 0.0) || !std::isfinite(w))
        w = 1.0;
    double level = std::log(w) / g.s;
    if (std::isnan(level))
        return 0;
    level = std::clamp(level, 0.0, 255.0);
    return ToInteger<int>(std::nearbyint(level));
}

QString outputPath(const QString &inputPath)
{
    const QFileInfo info(inputPath);
    const QString name = info.fileName();
    const int dot = name.indexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? name : name.left(dot + 1);
    return QDir(info.path()).filePath(stem + QStringLiteral("HLT"));
}

QString withUnitLabel(const QString &text,
                      const std::function<QString(const QString &, const QString &)> &ask)
{
    const int bunit = text.indexOf(QStringLiteral("BUNIT"));
    if (bunit >= 0) {
        int p = bunit;
        while (p < text.size() - 1 && text.at(p) != QLatin1Char('='))
            ++p;
        ++p;
        // The value runs to the line's end; a header edited to end without one takes
        // the rest of the text.
        int end = text.indexOf(kCrLf, p + 1);
        if (end < 0)
            end = text.size();
        const QString value = p < text.size() ? text.mid(p, end - p) : QString();
        const QString trimmed = value.trimmed();
        const QString answer = ask(
            QStringLiteral("This FITs file specifies units with the string:") + kCrLf + trimmed +
                kCrLf + QStringLiteral("You may modify this to something more readable.") + kCrLf +
                QStringLiteral("This is the label displayed above the background value field."),
            trimmed);
        QString out = text;
        if (!value.isEmpty())
            out.replace(value, answer, Qt::CaseSensitive);
        return out;
    }

    const QString answer = ask(
        QStringLiteral("This FITs file does not use BUNIT to specify units") + kCrLf +
            QStringLiteral("Specify a short readable string for this value. example 'T Kelvins'") +
            kCrLf + QStringLiteral("This is the label displayed above the background value field."),
        QString());
    const QString line = QStringLiteral("BUNIT") + QStringLiteral(" = ") + answer;
    const int from = std::max(0, static_cast<int>(text.size()) - 161);
    const int p = text.indexOf(QStringLiteral("END"), from);
    if (p >= 0) {
        QString rest = text.mid(p);
        rest.replace(QStringLiteral("END"), line + kCrLf + QStringLiteral("END"));
        return text.left(p) + rest;
    }
    return text + line + kCrLf + QStringLiteral("END") + kCrLf;
}

} // namespace FitsConversion
