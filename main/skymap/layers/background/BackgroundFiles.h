// The companions of a background picture and what is made of them: the names of the
// temperature map, colour scheme, dome-view colour reference and comma-separated
// export; the temperature map grid and its readers; the unit caption from the map's
// header; and the comma-separated text of the map.
#pragma once

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace SkyMap {

// ---- Companion names ----------------------------------------------------------------
// Folders may be separated by "/" or "\" (names stored by earlier versions).

// The picture's folder, the first 6 characters of its file name (the whole name when
// shorter, extension included) and ".HLT": Sky/Survey408.bmp -> Sky/Survey.HLT,
// Sky/M.gif -> Sky/M.gif.HLT.
QString temperatureMapPath(const QString &picturePath);
// The picture's path with its last 3 characters replaced by "CLR" / "RDC".
QString colorSchemePath(const QString &picturePath);
QString colorReferencePath(const QString &picturePath);
// The picture's path without its extension (FileRoutines::StripExtension) and ".CSV".
QString csvExportPath(const QString &picturePath);

// ---- Temperature map grid -----------------------------------------------------------

// The background value grid: 721 columns k along RA by 361 rows m along Dec. Cell
// (k, m) holds the value at RA = (720 - k) / 30 hours and Dec = m / 2 - 90 degrees.
// A file fills k = 1..720 and m = 0..359; column 0 and row 360 keep what they held
// (0 at the start).
class TemperatureMap
{
public:
    static constexpr int kColumns = 721;
    static constexpr int kRows = 361;

    TemperatureMap();

    // The cell's value; nullopt outside the grid.
    std::optional<float> value(int k, int m) const;
    void set(int k, int m, float v);
    // The cell of a sky position: k = 720 - 30 x RA and m = (Dec + 90) x 2, each
    // rounded to the nearest integer (halves to even); nullopt outside the grid.
    std::optional<float> valueAt(double raHours, double decDeg) const;
    // Fills the file's cells from 360 x 720 values in file order: row r, value c goes
    // to cell (c + 1, r). Fewer values fill what they reach.
    void fillFromFile(const std::vector<float> &fileValues);
    // The same; a whole file's values are taken over, not copied.
    void fillFromFile(std::vector<float> &&fileValues);

private:
    static constexpr int kFileColumns = kColumns - 1;
    static constexpr int kFileRows = kRows - 1;
    // The file's cells (k = 1..720, m = 0..359) in file order, m * 720 + k - 1; none
    // while they are all 0, as a map is made with every window and mostly filled from
    // a file at once.
    std::vector<float> m_fileCells;
    std::array<float, kFileRows> m_column0{}; // k = 0, m = 0..359
    std::array<float, kColumns> m_lastRow{};  // m = 360, k = 0..720
};

// ---- Unit caption ---------------------------------------------------------------------

// What the scan for the unit caption gave: the caption, or a failure (a "BUNIT"
// without a later "=" and CR LF after it).
struct UnitCaption
{
    bool ok = true;
    QString caption;
    QString error;
};

// The caption over the background value readout from a temperature map's header:
// from the first "BUNIT" (exact case) the scan moves forward one character at a time
// until it stands on "=" or on the last character, then one further; the caption is
// the trimmed text from there up to the first CR LF found from the next character on.
// Without "BUNIT" the caption is "FITs Val.". The scan is one search: it never
// yields, so a long damaged header costs no more than its reading.
UnitCaption unitCaptionOf(const QString &header);

// ---- Comma-separated export -------------------------------------------------------------

// A 32-bit float as blank-signed number text: a blank when not negative, "-" when
// negative, up to 7 significant digits without trailing zeros, "." as the decimal
// point and no 0 before it (" .5"); magnitudes from 1E+07 up and below 1E-04 take the
// exponent form (" 1.5E+07", " 2.5E-05"). Values that are not numbers are written
// "NaN", " Inf" and "-Inf", so that blank pixels of a survey stay recognisable.
QString singleNumberText(float v);

// The export of 360 x 720 values in file order: one line per row of its 720 values
// separated by ",", each line ended by CR LF. As bytes (ASCII).
QByteArray csvExportText(const std::vector<float> &fileValues);

} // namespace SkyMap
