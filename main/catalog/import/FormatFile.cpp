#include "catalog/import/FormatFile.h"

#include "astrotext/AngleText.h"
#include "catalog/import/CatalogImportNames.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "text/CheckedNumber.h"
#include "text/FileRoutines.h"
#include "text/NumberText.h"

#include <cmath>
#include <limits>

namespace CatalogImport {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

bool isBlank(const QString &s)
{
    return s.trimmed().isEmpty();
}

QString numberLine(qint64 n)
{
    return QLatin1Char(' ') + QString::number(n) + QLatin1Char(' ');
}

// The numbers of a format file. Lengths and the field count are what a 16-bit count
// holds, the record count what a 32-bit one holds; a column lies within a million.
constexpr NumberField kCatalogsField{u"Number of Catalogs", 0, std::numeric_limits<int>::max()};
constexpr NumberField kRecordLengthField{u"Record Length", 0, std::numeric_limits<qint16>::max()};
constexpr NumberField kRecordsField{u"Number of Records", 0, std::numeric_limits<qint32>::max()};
constexpr NumberField kFieldsField{u"Number of Fields", 0, std::numeric_limits<qint16>::max()};
constexpr NumberField kEpochsField{u"Number of Epochs", 0, std::numeric_limits<int>::max()};
constexpr NumberField kColumnField{u"Column", -1e6, 1e6};

// A column range "first-last" of a field: both ends checked, or nullopt with the reason.
struct ColumnRange
{
    int first = 0;
    int last = 0;
};
std::optional<ColumnRange> columnRange(const QString &columns, const QString &fieldName,
                                       QString *error)
{
    const qsizetype dash = columns.indexOf(u'-');
    if (dash < 0) {
        if (error)
            *error = QStringLiteral("No column range in the line \"") + columns +
                     QStringLiteral("\" of field ") + fieldName.trimmed();
        return std::nullopt;
    }
    const std::optional<int> first = ReadWholeField<int>(columns.left(dash), kColumnField, error);
    if (!first)
        return std::nullopt;
    const std::optional<int> last = ReadWholeField<int>(columns.mid(dash + 1), kColumnField, error);
    if (!last)
        return std::nullopt;
    return ColumnRange{*first, *last};
}

QString epochLetter(double year)
{
    return year == 2000.0 ? QStringLiteral("J") : QStringLiteral("B");
}

// Reads the lines of a format file one by one; running past the end is the error of a
// file that announces more than it holds.
class LineReader
{
public:
    explicit LineReader(QStringList lines) : m_lines(std::move(lines)) {}

    bool next(QString &line, QString *error)
    {
        if (m_pos >= m_lines.size()) {
            if (error)
                *error = QStringLiteral("Input past end of file");
            return false;
        }
        line = m_lines.at(m_pos++);
        return true;
    }
    bool skip(QString *error)
    {
        QString ignored;
        return next(ignored, error);
    }
    // A count line: a whole number of the field's range that the rest of the file can
    // hold `perEntry` lines of.
    bool count(const NumberField &field, int perEntry, int &value, QString *error)
    {
        QString line;
        if (!next(line, error))
            return false;
        const std::optional<int> n = ReadWholeField<int>(line, field, error);
        if (!n)
            return false;
        const qsizetype left = m_lines.size() - m_pos;
        if (static_cast<qint64>(*n) * perEntry > left) {
            if (error)
                *error = QStringLiteral("Input past end of file");
            return false;
        }
        value = *n;
        return true;
    }

private:
    QStringList m_lines;
    qsizetype m_pos = 0;
};

// Whether a trimmed, upper-case name line names a flux field for the grid: "S" and then
// at least two digits or points.
bool isFluxName(const QString &upper)
{
    return upper.size() >= 3 && upper.at(0) == u'S' && ModuleHorizel::IsNumberText(upper.mid(1));
}

// Whether a field's name line (trimmed, upper case) belongs to grid type `type` for the
// epoch letter `e`.
bool matchesType(const QString &upper, int type, const QString &e)
{
    switch (type) {
    case 2:
        return upper == QStringLiteral("RAH ") + e;
    case 3:
        return upper == QStringLiteral("RAM ") + e;
    case 4:
        return upper == QStringLiteral("RAS ") + e;
    case 5:
        return upper == QStringLiteral("DE- ") + e || upper == QStringLiteral("DE-");
    case 6:
        return upper == QStringLiteral("DED ") + e;
    case 7:
        return upper == QStringLiteral("DEM ") + e;
    case 8:
        return upper == QStringLiteral("DES ") + e;
    case 9:
        return upper == QStringLiteral("NAME");
    case 10:
        return isFluxName(upper);
    case 0:
        return !upper.isEmpty();
    default:
        return false;
    }
}

} // namespace

std::optional<QString> checkCreatorBoxes(const FormatCreatorBoxes &b)
{
    if (isBlank(b.txtRAH) || (isBlank(b.txtRAM) && !isBlank(b.txtRAS)))
        return QStringLiteral("Incomplete RA info.");
    if (isBlank(b.txtDecSign) || isBlank(b.txtDecD) || (isBlank(b.txtDECM) && !isBlank(b.txtDES)))
        return QStringLiteral("Incomplete DECL info.");
    if (LeadingNumber(b.txtRecLen) < 12)
        return QStringLiteral("The Record Length looks to small.");
    // What the import window would refuse to read is not written.
    QString refused;
    if (!ReadWholeField<int>(b.txtRecLen, kRecordLengthField, &refused))
        return refused;
    if (!CheckNumberField(static_cast<double>(b.CatalogRecords), kRecordsField, &refused))
        return refused;
    if (epochYear(b.txtEpoch) < 0)
        return QStringLiteral("The Epoch is not a year between 1800 and 2200.");
    // A name of blanks only would not be written while its field is counted, so the
    // file would announce one entry more than it holds: it is refused like no name.
    for (int row = 0; row < FormatCreatorBoxes::kFreeRows; ++row) {
        if (isBlank(b.txtName[row]) && !isBlank(b.txtCol[row]))
            return QStringLiteral(
                "Field Name not supplied for a field where the columns were designated.");
    }
    for (int row = 0; row < FormatCreatorBoxes::kFreeRows; ++row) {
        if (!isBlank(b.txtName[row]) && isBlank(b.txtCol[row]))
            return QStringLiteral("Columns not supplied where a Field Name was designated.");
    }
    const QString *positions[] = {&b.txtRAH,  &b.txtRAM,  &b.txtRAS, &b.txtDecSign,
                                  &b.txtDecD, &b.txtDECM, &b.txtDES};
    for (const QString *columns : positions) {
        if (!columns->isEmpty() && !columnRange(*columns, QString(), &refused))
            return refused;
    }
    for (int row = 0; row < FormatCreatorBoxes::kFreeRows; ++row) {
        if (!isBlank(b.txtCol[row]) && !columnRange(b.txtCol[row], b.txtName[row], &refused))
            return refused;
    }
    return std::nullopt;
}

QByteArray formatFileText(const FormatCreatorBoxes &b)
{
    const double year = epochYear(b.txtEpoch);
    const QString e = epochLetter(year);
    struct Position
    {
        const char *name;
        const QString &box;
    };
    const Position positions[] = {{"RAH ", b.txtRAH},     {"RAM ", b.txtRAM},  {"RAS ", b.txtRAS},
                                  {"DE- ", b.txtDecSign}, {"DED ", b.txtDecD}, {"DEM ", b.txtDECM},
                                  {"DES ", b.txtDES}};
    int fields = 0;
    for (const Position &p : positions)
        fields += p.box.isEmpty() ? 0 : 1;
    for (int row = 0; row < FormatCreatorBoxes::kFreeRows; ++row)
        fields += isBlank(b.txtCol[row]) ? 0 : 1;

    QString t;
    const auto line = [&t](const QString &s) { t += s + kCRLF; };
    line(QStringLiteral("Number of Catalogs"));
    line(QStringLiteral("1"));
    line(QStringLiteral("Catalog Names"));
    line(FileRoutines::FileNameOnly(b.CatalogFile));
    line(QStringLiteral("Record; Length"));
    line(numberLine(ReadWholeField<int>(b.txtRecLen, kRecordLengthField).value_or(0)));
    line(QStringLiteral("Number of Records"));
    line(numberLine(b.CatalogRecords));
    line(QStringLiteral("Number of Fields"));
    line(numberLine(fields));
    line(QStringLiteral("Number of Epochs"));
    line(QStringLiteral("1"));
    // The letters name the two standard epochs; any other year is kept as its number,
    // which the reader takes as well.
    line(year == 2000.0   ? QStringLiteral("J")
         : year == 1950.0 ? QStringLiteral("B")
                          : TrimmedNumberText(year));
    line(QStringLiteral("Sorted By RA"));
    for (const Position &p : positions) {
        if (p.box.isEmpty())
            continue;
        line(QLatin1String(p.name) + e);
        line(p.box);
    }
    for (int row = 0; row < FormatCreatorBoxes::kFreeRows; ++row) {
        if (isBlank(b.txtName[row]))
            continue;
        line(b.txtName[row]);
        line(b.txtCol[row]);
    }
    return Platform::Cp1252::encode(t);
}

bool readFormatFile(const QString &path, FormatFileContent &out, QString *error)
{
    QByteArray bytes;
    if (!Platform::readWholeFile(path, &bytes, error, 16LL * 1024 * 1024))
        return false;
    QStringList lines = Platform::Cp1252::decode(bytes).split(u'\n');
    // The text after the last line end is a line only when it holds something.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &l : lines) {
        if (l.endsWith(u'\r'))
            l.chop(1);
    }

    FormatFileContent c;
    for (const QString &l : lines)
        c.text += l + kCRLF;
    // The text is kept also when it does not read, so that it can be shown and mended.
    out.text = c.text;

    LineReader r(lines);
    QString line;
    if (!r.skip(error) || !r.count(kCatalogsField, 1, c.NumCatalogs, error) || !r.skip(error))
        return false;
    for (int i = 0; i < c.NumCatalogs; ++i) {
        if (!r.next(line, error))
            return false;
        // Only the name counts: a format file never sends the import to another folder.
        c.CatalogNames << FileRoutines::FileNameOnly(line.trimmed());
    }
    if (!r.skip(error) || !r.next(c.recLenLine, error))
        return false;
    const std::optional<int> recLen = ReadWholeField<int>(c.recLenLine, kRecordLengthField, error);
    if (!recLen)
        return false;
    c.RecLen = *recLen;
    if (!r.skip(error) || !r.next(line, error))
        return false;
    const std::optional<qint32> records = ReadWholeField<qint32>(line, kRecordsField, error);
    if (!records)
        return false;
    c.NumRecords = *records;
    if (!r.skip(error) || !r.count(kFieldsField, 0, c.NumFields, error))
        return false;
    if (!r.skip(error) || !r.count(kEpochsField, 1, c.NumEpochs, error))
        return false;
    for (int i = 0; i < c.NumEpochs; ++i) {
        if (!r.next(line, error))
            return false;
        c.Epochs << line;
    }
    if (!r.skip(error))
        return false;
    for (int i = 0; i < c.NumFields; ++i) {
        QString name;
        QString columns;
        if (!r.next(name, error) || !r.next(columns, error))
            return false;
        const std::optional<ColumnRange> range = columnRange(columns, name, error);
        if (!range)
            return false;
        c.FieldNames << name;
        c.FieldStart << range->first;
        c.FieldLen << range->last - range->first + 1;
    }
    out = std::move(c);
    return true;
}

QString fieldTypeName(int index)
{
    static const char *const names[kFieldTypes] = {"NOT USED", "COMMENT",   "RA HR",    "RA MIN",
                                                   "RA SEC",   "DECL SIGN", "DECL DEG", "DECL MIN",
                                                   "DECL SEC", "CAT NAME",  "FLUX"};
    if (index < 0 || index >= kFieldTypes)
        return {};
    return QLatin1String(names[index]);
}

int fieldTypeIndex(const QString &name)
{
    for (int i = 0; i < kFieldTypes; ++i) {
        if (fieldTypeName(i) == name)
            return i;
    }
    return -1;
}

void transferFormat(const FormatFileContent &f, FieldGrid &grid, QString &txtNumFields,
                    QString &txtEpoch)
{
    txtNumFields = PlainNumberText(f.NumFields);

    QString e;
    if (f.Epochs.size() == 1) {
        const double year = epochYear(f.Epochs.first());
        if (year >= 0) {
            txtEpoch = TrimmedNumberText(year);
            e = epochLetter(year);
        }
    } else if (f.Epochs.size() > 1) {
        txtEpoch.clear();
        for (const QString &line : f.Epochs) {
            const double year = epochYear(line);
            if (year == 2000.0) {
                txtEpoch = QStringLiteral("2000");
                e = QStringLiteral("J");
            } else if (year >= 0 && txtEpoch != QStringLiteral("2000")) {
                txtEpoch = TrimmedNumberText(year);
                e = QStringLiteral("B");
            }
        }
    }

    const int fields = static_cast<int>(f.FieldNames.size());
    QVector<bool> placed(fields, false);
    int row = 0;
    static const int passes[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 0};
    for (const int type : passes) {
        for (int i = 0; i < fields && row < kGridRows; ++i) {
            if (placed[i] || !matchesType(f.FieldNames[i].trimmed().toUpper(), type, e))
                continue;
            placed[i] = true;
            GridRow &g = grid[static_cast<size_t>(row++)];
            g.type = type;
            g.name = f.FieldNames[i];
            g.start = PlainNumberText(f.FieldStart[i]);
            g.end = PlainNumberText(f.FieldStart[i] + f.FieldLen[i] - 1);
        }
    }
}

} // namespace CatalogImport
