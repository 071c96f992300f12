// An all-sky SkyView image (FITS) turned into a background temperature map: the
// header cards as text, the values, their range and the grey preview, and the unit
// label worked into the header before the .HLT file is written.
//
// The map needs one layout: a 2-D image of 32-bit floats (BITPIX -32), 720 x 360,
// equatorial, rectangular, centred on 12 h, first row at Dec -90, each row from RA 24 h
// down to 0 h. An image of another type or size is refused before anything is made of
// it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace FitsConversion {

inline constexpr int kColumns = 720;
inline constexpr int kRows = 360;
// The header shows at most this many cards.
inline constexpr int kMaxCards = 72;

struct FitsImage
{
    QStringList cards;         // trimmed, up to and including END, at most kMaxCards
    std::vector<float> values; // 720 x 360 in file order
};

struct ReadResult
{
    bool ok = false;
    int errorNumber = 0;
    QString error;
    FitsImage image;
};

// Reads `path` with cfitsio, checks the layout and takes the cards and values (raw,
// without BSCALE/BZERO).
ReadResult readFits(const QString &path);

// The header text: every card followed by CR LF.
QString headerText(const QStringList &cards);

// The values as little-endian 32-bit floats, in file order.
QByteArray littleEndianBytes(const std::vector<float> &values);

// The value range: values that are no finite number (NaN, an infinity) take no part. The maximum
// starts at -3E+38 and the minimum at +3E+38.
struct Range
{
    float minimum = 3e38f;
    float maximum = -3e38f;
};
Range rangeOf(const std::vector<float> &values);

// The grey scale: m the minimum taken as 1 when not above 0, s the step of one grey
// level of ln(value - m). ok false when the maximum is not above 0 (its logarithm).
struct GreyScale
{
    bool ok = false;
    double m = 1.0;
    double s = 1.0;
};
GreyScale greyScale(const Range &range);
// The grey level 0..255 of one value.
int greyLevel(float v, const GreyScale &g);

// The proposed .HLT name: the input's folder and its file name up to and including its
// first "." followed by "HLT" (name.a.fits -> name.HLT).
QString outputPath(const QString &inputPath);

// Works the unit label into `text` (lines ended by CR LF). `ask` gets the prompt and
// the default answer and returns the label ("" when cancelled).
QString withUnitLabel(
    const QString &text,
    const std::function<QString(const QString &prompt, const QString &defaultAnswer)> &ask);

} // namespace FitsConversion
