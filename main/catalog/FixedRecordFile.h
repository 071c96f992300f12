#pragma once
// Files that are plain runs of fixed-length records with no header (source catalogue,
// pulsar file, star file). Every reader counts the records the same way: the whole
// records only. Bytes after the last whole record are a damaged tail; they are
// reported to the caller and never read as data.
#include <QByteArray>
#include <QString>

namespace Catalog {

struct RecordFileContent
{
    bool opened = false;     // false: missing or unreadable file (see `error`)
    QString error;           // why the file could not be read
    qint64 fileSize = 0;     // bytes on disk
    qint64 wholeRecords = 0; // records that lie entirely inside the file
    qint64 partialBytes = 0; // bytes of a trailing partial record, 0 for a sound file
    QByteArray bytes;        // the whole records, wholeRecords x recordLength bytes
};

// Far beyond any real catalogue (about 460 000 sources); a larger file is refused
// before anything is allocated.
inline constexpr qint64 kMaxRecordFileBytes = 256LL * 1024 * 1024;

// Reads the whole records of `path`. `maxRecords` caps what is read (the rest of a
// longer file is counted in wholeRecords but not kept); a negative cap reads all. A
// file whose records to read exceed kMaxRecordFileBytes is not read (opened false).
RecordFileContent readRecordFile(const QString &path, int recordLength, qint64 maxRecords = -1);

} // namespace Catalog
