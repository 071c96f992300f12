/*
 * Converts source records to and from their 584-byte form, and reads, checks and writes whole
 * catalogue files. SourceComment drops the trailing blanks when it takes a field in, and
 * writeField puts them back, both for encoding and for decoding the text. Readers and writer share
 * sourcePosition, so what the writer accepts is judged by the same two values as what the readers
 * check.
 */
#include "catalog/SourceRecord.h"

#include "catalog/FixedRecordFile.h"

#include "binary/LittleEndian.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"

#include <cstring>
#include <utility>

namespace Catalog {

// `bytes` must not point into this object's own buffer, because reset() frees that buffer before
// the copy. A null pointer is fine with size 0: it is never read.
void SourceComment::assign(const char *bytes, int size)
{
    // The blanks that pad the field are left out; anything else (NULs too) is kept.
    while (size > 0 && bytes[size - 1] == ' ')
        --size;
    m_size = static_cast<quint16>(size);
    if (size == 0) {
        m_bytes.reset();
        return;
    }
    m_bytes.reset(new char[static_cast<size_t>(size)]);
    std::memcpy(m_bytes.get(), bytes, static_cast<size_t>(size));
}

SourceComment::SourceComment(const QString &text)
{
    const QByteArray field = Platform::Cp1252::fixedField(text, kLength);
    assign(field.constData(), kLength);
}

SourceComment SourceComment::fromField(const char *field)
{
    SourceComment c;
    c.assign(field, kLength);
    return c;
}

SourceComment::SourceComment(const SourceComment &other)
{
    assign(other.m_bytes.get(), other.m_size);
}

SourceComment &SourceComment::operator=(const SourceComment &other)
{
    // Without this test a self-assignment would copy from the buffer assign() has just freed.
    if (this != &other)
        assign(other.m_bytes.get(), other.m_size);
    return *this;
}

QString SourceComment::text() const
{
    char field[kLength];
    writeField(field);
    return Platform::Cp1252::readFixedField(field, kLength, false);
}

void SourceComment::writeField(char *out) const
{
    if (m_size > 0)
        std::memcpy(out, m_bytes.get(), m_size);
    // Fills up to 400: a comment of 12 kept bytes is followed by 388 blanks. The subtraction
    // cannot go negative, as assign() is given at most kLength bytes.
    std::memset(out + m_size, ' ', static_cast<size_t>(kLength - m_size));
}

bool SourceComment::operator==(const SourceComment &other) const
{
    // Comparing the kept bytes equals comparing the full fields, since trailing blanks are
    // stripped from both sides. Sizes come first so that memcmp stays within both buffers.
    return m_size == other.m_size &&
           (m_size == 0 || std::memcmp(m_bytes.get(), other.m_bytes.get(), m_size) == 0);
}

void SourceRecord::encodeInto(char *out) const
{
    LittleEndian::putF64(out + 0, RA);
    LittleEndian::putF64(out + 8, Dec);
    LittleEndian::putF64(out + 16, Epoch);
    for (int i = 0; i < kSlots; ++i) {
        // Slot 9 of Freq lies at 96 and ends at 104, where Flux begins; slot 9 of Flux ends at
        // 184, where the comment begins.
        LittleEndian::putF64(out + 24 + 8 * i, Freq[static_cast<size_t>(i)]);
        LittleEndian::putF64(out + 104 + 8 * i, Flux[static_cast<size_t>(i)]);
    }
    Comment.writeField(out + 184);
}

QByteArray SourceRecord::encode() const
{
    QByteArray bytes(kLength, '\0');
    encodeInto(bytes.data());
    return bytes;
}

SourceRecord SourceRecord::decode(const char *in)
{
    // The comment's bytes are the record's only allocation.
    SourceRecord r{.RA = LittleEndian::getF64(in + 0),
                   .Dec = LittleEndian::getF64(in + 8),
                   .Epoch = LittleEndian::getF64(in + 16),
                   .Freq = {},
                   .Flux = {},
                   .Comment = SourceComment::fromField(in + 184)};
    for (int i = 0; i < kSlots; ++i) {
        r.Freq[static_cast<size_t>(i)] = LittleEndian::getF64(in + 24 + 8 * i);
        r.Flux[static_cast<size_t>(i)] = LittleEndian::getF64(in + 104 + 8 * i);
    }
    return r;
}

namespace {
std::pair<double, double> sourcePosition(const SourceRecord &r)
{
    return {r.RA, r.Dec};
}
} // namespace

QString positionsOutOfRange(const QVector<SourceRecord> &records)
{
    return firstRecordOutsideSky(records, sourcePosition);
}

SourceFileContent readSourceFile(const QString &path)
{
    return readSkyRecords<SourceRecord, SourceFileContent>(path, sourcePosition);
}

SourceFileContent readSourceTable(const QString &path)
{
    return readSkyTable<SourceRecord, SourceFileContent>(path, sourcePosition);
}

bool writeSourceFile(const QString &path, const QVector<SourceRecord> &records, QString *error)
{
    // The check comes before any writing, so a refused list leaves the existing file as it was.
    // `error` may be null here, and the reason is then dropped.
    if (const QString why = positionsOutOfRange(records); !why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    return Platform::writeFileAtomically(path, encodeRecords(records), error);
}

int CheckForZeroSrc(const QVector<SourceRecord> &records)
{
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (records[i].isEmpty())
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace Catalog
