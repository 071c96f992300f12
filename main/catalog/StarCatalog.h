#pragma once
// The star table and the constellation figures of a main window, read once at start-up
// from the Stars folder of the program folder:
//   Stars/star.dst               120-byte StarRecords (at most 2001 are kept)
//   Stars/BSC5_Extract.txt       line n: "n<TAB>RA hours<TAB>Dec degrees", n = 1..9110
//   Stars/constFigures_Short.txt chains of Bright Star numbers "a,b,c;" (other lines skipped)
#include <QByteArray>
#include <QString>
#include <QVector>

#include <array>

namespace Catalog {

// One star. Layout, little-endian: RA f32 (hours), Dec f32 (degrees), Reserved1 f32,
// Reserved2 f32, Magnitude f32, Info 100 bytes Windows-1252 blank-padded.
struct StarRecord
{
    static constexpr int kLength = 120;
    static constexpr int kInfoLength = 100;

    float RA = 0.0f;
    float Dec = 0.0f;
    float Reserved1 = 0.0f;
    float Reserved2 = 0.0f;
    float Magnitude = 0.0f;
    // Always exactly 100 characters once decoded; encode() pads or cuts to 100.
    QString Info = QString(kInfoLength, u' ');

    QByteArray encode() const;
    void encodeInto(char *out) const;
    static StarRecord decode(const char *in);
};

// One straight line of a constellation figure, from (RA1, Dec1) to (RA2, Dec2).
struct ConstellationSegment
{
    double RA1 = 0.0; // hours
    double RA2 = 0.0;
    double Dec1 = 0.0; // degrees
    double Dec2 = 0.0;
};

class StarCatalog
{
public:
    static constexpr int kMaxStars = 2001;
    static constexpr int kBrightStars = 9110;

    // File order; at most kMaxStars records.
    QVector<StarRecord> Stars;
    // Element 0 is never filled or drawn; the segments are elements 1..last.
    QVector<ConstellationSegment> ConstellationLines{ConstellationSegment{}};
    // The constellation layer's switch (setting ShowConstellations); cleared when a
    // figure file is missing.
    bool ShowConstellations = false;

    // Fills Stars from the program folder's Stars/star.dst. A missing or empty file is
    // passed over silently, an unreadable one reported; either leaves the stars already
    // loaded. A trailing partial record is reported and not kept.
    void LoadStars();
    void LoadStars(const QString &starFile);

    // Fills ConstellationLines from the two text files of the program folder. A missing
    // file is reported and switches the layer off; a damaged one is reported. Either
    // leaves the figures already loaded.
    void LoadConstellations();
    void LoadConstellations(const QString &extractFile, const QString &figuresFile);
};

// The stars of a star file image (whole records, at most `maxRecords`).
QVector<StarRecord> decodeStarFile(const QByteArray &bytes, int maxRecords);
QByteArray encodeStarFile(const QVector<StarRecord> &stars);

} // namespace Catalog
