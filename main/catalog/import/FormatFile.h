#pragma once
// The catalogue format file (.FMT): where the fields of a fixed-column text catalogue
// lie. The format file creator writes it from column ranges picked on a sample line; the
// import window reads it and lays its fields out in its 30-row field grid.
//
// Layout, Windows-1252 text with CR LF line ends, each value after its header line:
//   Number of Catalogs / 1 / Catalog Names / <file name> / Record; Length / " n " /
//   Number of Records / " n " / Number of Fields / " n " / Number of Epochs / 1 /
//   <epoch> / Sorted By RA / then per field: <name line> / <first>-<last column>
// The epoch line holds the catalogue's epoch as a year ("2000", "1950", "1975"); files
// that hold the letter "J" (2000) or "B" (1950) read as well. The position fields are
// named "RAH ", "RAM ", "RAS ", "DE- ", "DED ", "DEM ", "DES " followed by the epoch
// letter, "J" for 2000 and "B" for any other epoch.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <optional>

namespace CatalogImport {

// The boxes of the format file creator.
struct FormatCreatorBoxes
{
    static constexpr int kFreeRows = 12;
    QString txtRAH, txtRAM, txtRAS;
    QString txtDecSign, txtDecD, txtDECM, txtDES;
    std::array<QString, kFreeRows> txtName{};
    std::array<QString, kFreeRows> txtCol{};
    QString txtEpoch = QStringLiteral("2000");
    QString txtRecLen;
    // The loaded catalogue (CatalogFile) and its record count (CatalogRecords).
    QString CatalogFile;
    qint64 CatalogRecords = 0;
};

// The first failing check of the creator's boxes as the message to show, in the order
// the creator checks them; nothing when all pass.
std::optional<QString> checkCreatorBoxes(const FormatCreatorBoxes &boxes);

// The text of the format file the creator writes for `boxes` (which passed the checks).
QByteArray formatFileText(const FormatCreatorBoxes &boxes);

// A format file as read.
struct FormatFileContent
{
    QString text; // every line of the file, each followed by CR LF
    int NumCatalogs = 0;
    QStringList CatalogNames; // file names only, whatever folder the file gave
    QString recLenLine;       // the record-length line as it stands
    int RecLen = 0;
    qint64 NumRecords = 0;
    int NumFields = 0;
    int NumEpochs = 0;
    QStringList Epochs;
    QStringList FieldNames;
    QVector<int> FieldStart;
    QVector<int> FieldLen;
};

// Reads a format file; false with `error` holding the reason when it cannot be read or
// ends before the entries it announces; `content.text` then still holds the file's text
// when the file could be read at all, and its other fields are left as they were.
bool readFormatFile(const QString &path, FormatFileContent &content, QString *error);

// The eleven field types of a grid row, in list order.
inline constexpr int kFieldTypes = 11;
QString fieldTypeName(int index);
int fieldTypeIndex(const QString &name); // -1 when no type has that name

// One row of the import window's field grid.
struct GridRow
{
    QString name;
    QString start;
    QString end;
    int type = -1; // index into the type list, -1 while nothing is selected
};
inline constexpr int kGridRows = 30;
using FieldGrid = std::array<GridRow, kGridRows>;

// Lays the fields of a loaded format out in an emptied grid, one pass per type in list
// order (RA hours first, unplaced names last as "NOT USED"); fields beyond the 30th
// placed one are dropped. Sets the number-of-fields text and the epoch text.
void transferFormat(const FormatFileContent &format, FieldGrid &grid, QString &txtNumFields,
                    QString &txtEpoch);

} // namespace CatalogImport
