#pragma once
// The watches file Watches/ObjectWatches.dat: the object watches to bring up at the next
// start. A run of 1977-byte records without a header; each is a source-list entry in its
// disk form (only RA, Dec and the short name filled), an empty 610-byte label and the
// watch's on-top flag.
//
// Layout of one record, little-endian, no padding:
//   0     RA         double, hours
//   8     Dec        double, degrees
//   16    ...        the rest of the entry, zero bytes (1176 bytes)
//   1192  ShortName  15 bytes, Windows-1252, blank-padded
//   1207  ...        the rest of the entry and the label, zero bytes (768 bytes)
//   1975  OnTop      16-bit flag, -1 true, 0 false (read: non-zero is true)
#include <QByteArray>
#include <QString>
#include <QVector>

namespace Info {

struct WatchRecord
{
    static constexpr int kLength = 1977;
    static constexpr int kShortNameOffset = 1192;
    static constexpr int kShortNameLength = 15;
    static constexpr int kOnTopOffset = 1975;

    // The watched name as stored: 15 characters, blank-padded.
    QString ShortName;
    double RA = 0.0;  // hours
    double Dec = 0.0; // degrees
    bool OnTop = false;

    QByteArray encode() const;
    static WatchRecord decode(const char *in);
};

// The stored name of a watch: the first 15 characters of the trimmed name, blank-padded.
QString watchNameField(const QString &objectName);

// The file's bytes for `records`, in order.
QByteArray encodeWatchFile(const QVector<WatchRecord> &records);

// What the reader found. A missing file, or one shorter than a record, holds no watch
// and is no error. Reading stops at a record whose RA and Dec are both 0.
struct WatchFileContent
{
    bool ok = true;
    QString error; // why the file is damaged, when not ok; then `records` is empty
    QVector<WatchRecord> records;
};

// Reads the watches file. A file whose length is not a whole number of records, or a
// record before the end mark whose position is not a sky position (RA 0..24 hours, Dec
// -90..90 degrees), is damaged: nothing of it is used.
WatchFileContent readWatchFile(const QString &path);

// Replaces the watches file atomically (its folder made when missing); false with
// `error` set when it cannot be written, and then the stored watches stay as they were.
bool writeWatchFile(const QString &path, const QVector<WatchRecord> &records,
                    QString *error = nullptr);

// The program's watches file.
QString watchesPath();

} // namespace Info
