#pragma once
// Fixture text catalogues and small helpers of the import tests.
#include "catalog/import/FormatFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

namespace ImportTest {

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// One line of the fixture catalogue, 50 characters:
//   name 1-8, RA h 10-11, m 13-14, s 16-19, sign 21, deg 22-23, min 25-26, sec 28-29,
//   S408 31-36, S1400 38-43, type 45-50.
struct Source
{
    const char *name;
    int rah, ram;
    double ras;
    char sign;
    int ded, dem, des;
    double s408, s1400;
    const char *type;
};

inline QByteArray line(const Source &s)
{
    return QString::asprintf("%-8s %02d %02d %4.1f %c%02d %02d %02d %6.2f %6.2f %-6s", s.name,
                             s.rah, s.ram, s.ras, s.sign, s.ded, s.dem, s.des, s.s408, s.s1400,
                             s.type)
        .toLatin1();
}

inline QByteArray catalogue(const QList<Source> &sources, const QByteArray &lineEnd = "\r\n")
{
    QByteArray text;
    for (const Source &s : sources)
        text += line(s) + lineEnd;
    return text;
}

// Four sources, out of RA order, one south, one a DITTO line.
inline QList<Source> fixtureSources()
{
    return {
        {"3C273", 12, 29, 6.7, '+', 2, 3, 8, 55.1, 42.0, "QSO"},
        {"3C48", 1, 37, 41.3, '+', 33, 9, 35, 16.1, 2.2, "QSO"},
        {"PKS0521", 5, 22, 57.9, '-', 36, 27, 31, 50.3, 20.8, "BLLAC"},
        {"  DITTO", 5, 23, 0.0, ' ', 36, 27, 31, 1.5, 1.0, "GAL"},
    };
}

inline void setRow(CatalogImport::FieldGrid &g, int row, const QString &name, int first, int last,
                   const QString &type)
{
    g[static_cast<size_t>(row)] = {name, QString::number(first), QString::number(last),
                                   CatalogImport::fieldTypeIndex(type)};
}

// The grid that reads the fixture catalogue.
inline CatalogImport::FieldGrid fixtureGrid()
{
    CatalogImport::FieldGrid g;
    setRow(g, 0, "RAH J", 10, 11, "RA HR");
    setRow(g, 1, "RAM J", 13, 14, "RA MIN");
    setRow(g, 2, "RAS J", 16, 19, "RA SEC");
    setRow(g, 3, "DE- J", 21, 21, "DECL SIGN");
    setRow(g, 4, "DED J", 22, 23, "DECL DEG");
    setRow(g, 5, "DEM J", 25, 26, "DECL MIN");
    setRow(g, 6, "DES J", 28, 29, "DECL SEC");
    setRow(g, 7, "NAME", 1, 8, "CAT NAME");
    setRow(g, 8, "S408", 31, 36, "FLUX");
    setRow(g, 9, "S1400", 38, 43, "FLUX");
    setRow(g, 10, "Type", 45, 50, "COMMENT");
    return g;
}

// The format creator's boxes for fixture lines laid out as
// "3C48     01 37 41.3 +33 09 35  16.10   2.20 QSO   ": the name in columns 1-8, RA and
// Dec in 10-29, records of 50 characters. Tests add their flux and comment columns.
inline CatalogImport::FormatCreatorBoxes positionBoxes(const QString &catalog, int records)
{
    CatalogImport::FormatCreatorBoxes b;
    b.txtRAH = "10-11";
    b.txtRAM = "13-14";
    b.txtRAS = "16-19";
    b.txtDecSign = "21-21";
    b.txtDecD = "22-23";
    b.txtDECM = "25-26";
    b.txtDES = "28-29";
    b.txtName[0] = "NAME";
    b.txtCol[0] = "01-08";
    b.txtRecLen = "50";
    b.CatalogFile = catalog;
    b.CatalogRecords = records;
    return b;
}

} // namespace ImportTest
