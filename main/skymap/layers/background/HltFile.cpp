/*
 * Reads and writes a temperature map stored as a 4-byte little-endian header length, the header in
 * Windows-1252 and then the values as 32-bit floats. decodeHlt works on bytes in memory and
 * readHltFile on a file; both put the header length through checkLayout before they use it, and
 * both report a refusal through failure. In the other direction, hltValueBytes and encodeHlt build
 * the bytes, and writeHltFile checks their sizes before it replaces the file.
 */
#include "skymap/layers/background/HltFile.h"

#include "binary/LittleEndian.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "text/CheckedNumber.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <limits>

namespace SkyMap {

namespace {

HltReadResult failure(int number, const QString &text)
{
    HltReadResult r;
    r.errorNumber = number;
    r.error = text;
    return r;
}

// Checks the header length against the file size; an empty text when it fits.
QString checkLayout(qint32 headerLength, qint64 fileSize)
{
    // The order of the tests matters: each message and sum relies on the earlier tests having
    // passed. The length is widened to 64 bits before 4 is added, so the sum cannot wrap.
    if (headerLength < 0)
        return QStringLiteral("Bad file format: the header length %1 is negative.")
            .arg(headerLength);
    if (headerLength > kMaxHltHeaderBytes)
        return QStringLiteral("Bad file format: the header length %1 is more than %2 bytes.")
            .arg(headerLength)
            .arg(kMaxHltHeaderBytes);
    if (4 + qint64{headerLength} > fileSize)
        return QStringLiteral("Bad file format: the header length %1 runs past the end of "
                              "the file (%2 bytes).")
            .arg(headerLength)
            .arg(fileSize);
    // With a header of 100 bytes the values start at byte 104, so the file must hold 104 +
    // kHltValueBytes bytes. A longer file is accepted and the bytes after the values are ignored.
    if (4 + qint64{headerLength} + kHltValueBytes > fileSize)
        return QStringLiteral("Input past end of file: the file holds %1 bytes of values "
                              "after its header, %2 are needed.")
            .arg(fileSize - 4 - headerLength)
            .arg(kHltValueBytes);
    return {};
}

// Meant only for a layout that checkLayout has refused: it repeats the first three tests there and
// takes whatever is left as too few values. A fitting layout would also get kErrInputPastEnd, so
// the two functions must be changed together.
int layoutErrorNumber(qint32 headerLength, qint64 fileSize)
{
    return headerLength < 0 || headerLength > kMaxHltHeaderBytes ||
                   4 + qint64{headerLength} > fileSize
               ? kErrBadFileFormat
               : kErrInputPastEnd;
}

// The caller must make sure that `in` holds kHltValueCount values of 4 bytes. `in` may be the
// memory of `out` itself if `out` already has its full size: the resize then moves nothing, and
// each value is read before its own 4 bytes are overwritten.
void decodeValues(const char *in, std::vector<float> &out)
{
    out.resize(kHltValueCount);
    for (int i = 0; i < kHltValueCount; ++i) {
        out[static_cast<size_t>(i)] = LittleEndian::getF32(in + 4 * i);
    }
}

} // namespace

HltReadResult decodeHlt(const QByteArray &bytes)
{
    if (bytes.size() < 4)
        return failure(kErrInputPastEnd,
                       QStringLiteral("Input past end of file: the file is too short to hold "
                                      "a header length."));
    const qint32 n = LittleEndian::getI32(bytes.constData());
    const QString why = checkLayout(n, bytes.size());
    if (!why.isEmpty())
        return failure(layoutErrorNumber(n, bytes.size()), why);
    HltReadResult r;
    r.ok = true;
    r.content.header = Platform::Cp1252::decode(bytes.constData() + 4, n);
    decodeValues(bytes.constData() + 4 + n, r.content.values);
    return r;
}

HltReadResult readHltFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        // The reason is looked up only after the open has failed, to tell a file that is not there
        // from one that exists but cannot be opened.
        const bool missing = !QFileInfo::exists(path);
        return failure(missing ? kErrFileNotFound : kErrFileAccess,
                       QStringLiteral("%1: %2").arg(missing
                                                        ? QStringLiteral("File not found")
                                                        : QStringLiteral("Path/File access error"),
                                                    file.errorString()));
    }
    const qint64 size = file.size();
    // The reads follow the file's own order (length, header, values), so each starts where the one
    // before it stopped and no seek is needed.
    const QByteArray lengthBytes = file.read(4);
    if (lengthBytes.size() < 4)
        return failure(kErrInputPastEnd,
                       QStringLiteral("Input past end of file: the file is too short to hold "
                                      "a header length."));
    const qint32 n = LittleEndian::getI32(lengthBytes.constData());
    // Sizes are checked before anything is allocated.
    const QString why = checkLayout(n, size);
    if (!why.isEmpty())
        return failure(layoutErrorNumber(n, size), why);
    const QByteArray header = file.read(n);
    HltReadResult r;
    // The values go straight from the file into their array: they are little-endian
    // floats, the machine's own on a little-endian machine.
    r.content.values.resize(kHltValueCount);
    auto *values = reinterpret_cast<char *>(r.content.values.data());
    // The size check does not guarantee the reads, as the file can shrink or a read can fail in
    // between. The values are read only after a whole header, since a short one would leave the
    // file at the wrong place. A partly filled `r` is dropped and a fresh failure returned.
    if (header.size() < n || file.read(values, kHltValueBytes) < kHltValueBytes)
        return failure(kErrInputPastEnd,
                       QStringLiteral("Input past end of file: %1").arg(file.errorString()));
    // On a big-endian machine the raw bytes just read are converted in place, with the array as
    // both source and target.
    if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        decodeValues(values, r.content.values);
    r.ok = true;
    r.content.header = Platform::Cp1252::decode(header.constData(), n);
    return r;
}

// Joins the parts without checking them; the limits are applied in writeHltFile. The length field
// counts the encoded bytes, which is why the header is encoded before the length is written.
QByteArray encodeHlt(const QString &header, const QByteArray &valueBytes)
{
    const QByteArray text = Platform::Cp1252::encode(header);
    QByteArray out;
    out.reserve(4 + text.size() + valueBytes.size());
    char length[4];
    LittleEndian::putI32(length, static_cast<qint32>(text.size()));
    out.append(length, 4);
    out.append(text);
    out.append(valueBytes);
    return out;
}

// The counterpart of decodeValues: 4 bytes a value, in order, whatever the machine's byte order.
// The array gets its full size first, so `p` stays within it; no values give an empty array.
QByteArray hltValueBytes(const std::vector<float> &values)
{
    QByteArray out(static_cast<qsizetype>(values.size()) * 4, '\0');
    char *p = out.data();
    for (const float v : values) {
        LittleEndian::putF32(p, v);
        p += 4;
    }
    return out;
}

bool writeHltFile(const QString &path, const QString &header, const QByteArray &valueBytes,
                  QString *error)
{
    // What the readers refuse is not written: a header longer than they take, or fewer
    // values than the map holds. The file on disk stays as it was.
    const QByteArray bytes = encodeHlt(header, valueBytes);
    // Worked out from the finished bytes, so it is the encoded length that is checked: 104 bytes
    // more than the values means a header of 100.
    const qint64 headerBytes = bytes.size() - 4 - valueBytes.size();
    // The header is checked first, and the values only when it passes. More value bytes than
    // kHltValueBytes are let through, as the readers ignore the surplus.
    if (!CheckNumberField(static_cast<double>(headerBytes),
                          {u"Header length", 0.0, static_cast<double>(kMaxHltHeaderBytes)},
                          error) ||
        !CheckNumberField(static_cast<double>(valueBytes.size()),
                          {u"Map values length", static_cast<double>(kHltValueBytes),
                           static_cast<double>(std::numeric_limits<qint32>::max())},
                          error))
        return false;
    return Platform::writeFileAtomically(path, bytes, error);
}

// Leaves the size check to the overload above, so a vector with too few values is refused there
// and nothing is written.
bool writeHltFile(const QString &path, const QString &header, const std::vector<float> &values,
                  QString *error)
{
    return writeHltFile(path, header, hltValueBytes(values), error);
}

} // namespace SkyMap
