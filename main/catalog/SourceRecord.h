#pragma once
// One radio source as the 584-byte record of the source catalogue (.dat, DragSrc.dat).
// This is the only codec of that record in the program: the main window's source
// table, the catalogue editor and the text import all read and write through it.
//
// Layout, little-endian, no padding:
//   0   RA       double, hours 0..24 (J2000)
//   8   Dec      double, degrees
//   16  Epoch    double, years (2000.0 in every record the program writes)
//   24  Freq     10 doubles, MHz; 0 marks an empty slot
//   104 Flux     10 doubles, Jy unless the comment names other units
//   184 Comment  400 bytes, Windows-1252, blank-padded, no terminator
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <memory>

namespace Catalog {

// The comment of a record as its file holds it: 400 Windows-1252 bytes, padded with
// blanks. Only the bytes before the padding are kept, and the text is decoded when it
// is shown or searched, so that a catalogue of a whole survey fits in memory (a record
// costs its numbers and its own comment, not 400 UTF-16 characters). The bytes come
// back exactly as they were read: a catalogue is saved byte for byte.
class SourceComment
{
public:
    static constexpr int kLength = 400;

    // 400 blanks.
    SourceComment() = default;
    // `text` as the file will hold it: characters the page lacks become '?', the text is
    // cut or padded to 400. Implicit, so that a comment is set from text as before.
    SourceComment(const QString &text);
    // The 400-byte field at `field`.
    static SourceComment fromField(const char *field);

    SourceComment(const SourceComment &other);
    SourceComment &operator=(const SourceComment &other);
    SourceComment(SourceComment &&other) noexcept = default;
    SourceComment &operator=(SourceComment &&other) noexcept = default;

    // The 400 characters decoded.
    QString text() const;
    operator QString() const { return text(); }
    // Writes the 400-byte field to `out`.
    void writeField(char *out) const;
    // Bytes kept (the field less its trailing blanks).
    int keptBytes() const { return m_size; }

    bool operator==(const SourceComment &other) const;
    friend bool operator==(const SourceComment &a, const QString &b) { return a.text() == b; }
    friend bool operator==(const QString &a, const SourceComment &b) { return a == b.text(); }

private:
    void assign(const char *bytes, int size);

    std::unique_ptr<char[]> m_bytes;
    quint16 m_size = 0;
};

struct SourceRecord
{
    static constexpr int kLength = 584;
    static constexpr int kCommentLength = 400;
    static constexpr int kSlots = 10;

    double RA = 0.0;
    double Dec = 0.0;
    double Epoch = 0.0;
    std::array<double, kSlots> Freq{};
    std::array<double, kSlots> Flux{};
    // Always exactly 400 characters once decoded (Comment.text()).
    SourceComment Comment;

    // A record at RA 0 and Dec 0 holds no source.
    bool isEmpty() const { return RA == 0.0 && Dec == 0.0; }

    // The 584 bytes of this record.
    QByteArray encode() const;
    void encodeInto(char *out) const;
    // The record held in 584 bytes at `in`. Every byte pattern decodes, and
    // encode(decode(b)) == b for every b.
    static SourceRecord decode(const char *in);
    // An all-zero record whose comment is 400 blanks.
    static SourceRecord blank() { return {}; }
};

// A catalogue file read whole, with what the reader found wrong with it.
struct SourceFileContent
{
    bool opened = false;     // false: missing or unreadable file
    QString error;           // reason when not opened
    qint64 partialBytes = 0; // trailing bytes that do not make a whole record
    QVector<SourceRecord> records;
    // readSourceTable only: the records outside the sky that were left out, one text
    // each naming the record (counted from 1 in the file), the field and the value.
    QStringList leftOut;
};

// The first record (counted from 1) whose position lies outside the sky (RA 0..24 h,
// Dec -90..90 degrees, finite), as a message naming the record, the field and the value;
// empty when every record is inside.
QString positionsOutOfRange(const QVector<SourceRecord> &records);

// Reads every whole record of a catalogue file. A file holding a record outside the sky
// is damaged: it is not opened (`error` says which record), so the map keeps what it had.
SourceFileContent readSourceFile(const QString &path);
// Reads a catalogue file for a window's source table: as readSourceFile, but a record
// outside the sky is left out (and named in `leftOut`) and the good records are kept, so
// that one damaged record does not cost the user the whole catalogue. The editor and the
// tools that address records by their place in the file read with readSourceFile.
SourceFileContent readSourceTable(const QString &path);
// Replaces `path` atomically with `records`; false with `error` set on failure (the old
// file is then untouched), or without writing when a record lies outside the sky (the
// reader would refuse the file).
bool writeSourceFile(const QString &path, const QVector<SourceRecord> &records,
                     QString *error = nullptr);

// Index (from 0) of the first record at RA 0 and Dec 0, or -1 when there is none.
int CheckForZeroSrc(const QVector<SourceRecord> &records);

} // namespace Catalog
