// The background temperature map file (.HLT): a survey's value per half degree of the
// sky, kept beside a background picture of the same sky.
//
// Layout, little-endian, no padding:
//
//   offset    size        content
//   0         4           n: signed 32-bit length of the header text in bytes
//   4         n           header text, Windows-1252, no terminator: the survey's FITS
//                         cards trimmed, each followed by CR LF
//   4 + n     1,036,800   360 rows of 720 IEEE-754 32-bit floats
//   ...       any         further values (a larger image); no reader uses them
//
// Row r (0..359, file order) holds Dec = -90 + r / 2 degrees, the southernmost first;
// value c (0..719) within a row holds RA = (719 - c) / 30 hours, from 23.967 h down to
// 0 h. The header normally holds a card "BUNIT = ..." whose value is the unit caption
// shown above the background value readout.
//
// The reader checks the file before it keeps anything: a header length that is
// negative or runs past the end of the file, or fewer than 360 x 720 values after the
// header, refuse the file with an error and nothing read.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace SkyMap {

inline constexpr int kHltColumns = 720;
inline constexpr int kHltRows = 360;
inline constexpr int kHltValueCount = kHltColumns * kHltRows;        // 259,200
inline constexpr qint64 kHltValueBytes = qint64{kHltValueCount} * 4; // 1,036,800

// Error numbers a failed read reports (the numbers the program has always shown for
// these faults).
// The longest header a reader takes: a FITS header of 13,000 cards. Real headers hold
// a few dozen; a longer one is a damaged file.
inline constexpr qint32 kMaxHltHeaderBytes = 1024 * 1024;
inline constexpr int kErrFileNotFound = 53;
inline constexpr int kErrInputPastEnd = 62;
inline constexpr int kErrFileAccess = 75;
inline constexpr int kErrBadFileFormat = 321;

struct HltContent
{
    // The header text, decoded from Windows-1252.
    QString header;
    // 360 x 720 values in file order: row r, value c at index r * 720 + c.
    std::vector<float> values;
};

struct HltReadResult
{
    bool ok = false;
    int errorNumber = 0; // one of the kErr... numbers when not ok
    QString error;       // what was wrong, for the user
    HltContent content;
};

// Decodes a whole .HLT image (checked as described above).
HltReadResult decodeHlt(const QByteArray &bytes);
// Reads and decodes `path`. A file that cannot be opened gives kErrFileNotFound or
// kErrFileAccess; the size is checked before the values are read.
HltReadResult readHltFile(const QString &path);

// The bytes of an .HLT file: the header text's length, the header in Windows-1252 and
// `valueBytes` as given (little-endian 32-bit floats, normally 1,036,800 bytes).
QByteArray encodeHlt(const QString &header, const QByteArray &valueBytes);
// `values` (file order) as little-endian 32-bit floats.
QByteArray hltValueBytes(const std::vector<float> &values);

// Writes an .HLT file, replacing `path` whole (atomically; an old file stays as it
// was on failure). False with `error` set when it cannot be written.
bool writeHltFile(const QString &path, const QString &header, const QByteArray &valueBytes,
                  QString *error = nullptr);
bool writeHltFile(const QString &path, const QString &header, const std::vector<float> &values,
                  QString *error = nullptr);

} // namespace SkyMap
