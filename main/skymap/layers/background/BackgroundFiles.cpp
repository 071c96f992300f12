/*
 * Derives the names of a picture's companion files, stores the temperature grid, and turns a map's
 * header and values into caption and CSV text. The grid is kept in three parts: the cells a file
 * supplies, column 0 and the last row. Both value() and set() pick the part by the same tests, so
 * a cell is read back from where it was written. Nothing here shows messages; failures come back
 * as nullopt or in the result.
 */
#include "skymap/layers/background/BackgroundFiles.h"

#include "skymap/layers/background/HltFile.h"

#include "text/CheckedNumber.h"
#include "text/FileRoutines.h"
#include "text/NumberText.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace SkyMap {

// ---- Companion names --------------------------------------------------------------------

QString temperatureMapPath(const QString &picturePath)
{
    return FileRoutines::PathOnly(picturePath) + FileRoutines::FileNameOnly(picturePath).left(6) +
           QStringLiteral(".HLT");
}

QString colorSchemePath(const QString &picturePath)
{
    // The cut counts characters and does not look for a dot: Sky/M.gif gives Sky/M.CLR, but
    // Sky/M.jpeg gives Sky/M.jCLR. The max keeps a path shorter than 3 characters from giving a
    // negative length.
    return picturePath.left(std::max<qsizetype>(picturePath.size() - 3, 0)) + QStringLiteral("CLR");
}

QString colorReferencePath(const QString &picturePath)
{
    return picturePath.left(std::max<qsizetype>(picturePath.size() - 3, 0)) + QStringLiteral("RDC");
}

QString csvExportPath(const QString &picturePath)
{
    return FileRoutines::StripExtension(picturePath) + QStringLiteral(".CSV");
}

// ---- Temperature map grid -----------------------------------------------------------------

TemperatureMap::TemperatureMap() = default;

std::optional<float> TemperatureMap::value(int k, int m) const
{
    if (k < 0 || k >= kColumns || m < 0 || m >= kRows)
        return std::nullopt;
    // The last row is tested before column 0, because the corner (0, 360) lives in m_lastRow;
    // m_column0 ends at m = 359.
    if (m == kFileRows)
        return m_lastRow[static_cast<size_t>(k)];
    if (k == 0)
        return m_column0[static_cast<size_t>(m)];
    if (m_fileCells.empty())
        return 0.0f;
    // Column 0 is not stored here, hence k - 1: cell (1, 0) is index 0 and cell (720, 359) is 359
    // * 720 + 719 = 259199, the last one.
    return m_fileCells[static_cast<size_t>(m) * kFileColumns + static_cast<size_t>(k - 1)];
}

void TemperatureMap::set(int k, int m, float v)
{
    if (k < 0 || k >= kColumns || m < 0 || m >= kRows)
        return;
    if (m == kFileRows) {
        m_lastRow[static_cast<size_t>(k)] = v;
    } else if (k == 0) {
        m_column0[static_cast<size_t>(m)] = v;
    } else {
        // The first write allocates the whole block, so a non-empty m_fileCells can be indexed
        // without a further size check.
        if (m_fileCells.empty())
            m_fileCells.assign(static_cast<size_t>(kFileColumns) * kFileRows, 0.0f);
        m_fileCells[static_cast<size_t>(m) * kFileColumns + static_cast<size_t>(k - 1)] = v;
    }
}

std::optional<float> TemperatureMap::valueAt(double raHours, double decDeg) const
{
    const double k = std::nearbyint(720.0 - 30.0 * raHours);
    const double m = std::nearbyint((decDeg + 90.0) * 2.0);
    // Written as a negated condition so that NaN, which fails every comparison, is refused too. RA
    // 6 h and Dec 10 give k = 540 and m = 200.
    if (!(k >= 0.0 && k < kColumns && m >= 0.0 && m < kRows))
        return std::nullopt;
    return value(ToInteger<int>(k), ToInteger<int>(m));
}

void TemperatureMap::fillFromFile(const std::vector<float> &fileValues)
{
    const size_t whole = static_cast<size_t>(kFileColumns) * kFileRows;
    // Values beyond the grid's 360 x 720 are ignored.
    const size_t n = std::min(fileValues.size(), whole);
    if (n == 0)
        return;
    if (m_fileCells.empty())
        m_fileCells.assign(whole, 0.0f);
    std::copy_n(fileValues.begin(), n, m_fileCells.begin());
}

void TemperatureMap::fillFromFile(std::vector<float> &&fileValues)
{
    // Only a vector of exactly the full size may become the storage, since value() and set() index
    // it without looking at its length.
    if (fileValues.size() == static_cast<size_t>(kFileColumns) * kFileRows)
        m_fileCells = std::move(fileValues);
    else
        fillFromFile(std::as_const(fileValues));
}

// ---- Unit caption ---------------------------------------------------------------------------

UnitCaption unitCaptionOf(const QString &header)
{
    UnitCaption out;
    const qsizetype found = header.indexOf(QLatin1String("BUNIT"));
    if (found < 0) {
        out.caption = QStringLiteral("FITs Val.");
        return out;
    }
    // Positions below count from 1, as the scan has always been described.
    const qsizetype len = header.size();
    const qsizetype equals = header.indexOf(QLatin1Char('='), found);
    qsizetype p = equals < 0 ? len : equals + 1;
    // For "BUNIT=K" and CR LF, p is now 7, the 1-based place of "K". The line end is found at
    // index 7, so the cut below is mid(6, 1), which is "K".
    ++p;
    // The line end is searched from the character after the caption's first one.
    const qsizetype from = p + 1; // 1-based
    // Without "=", p lies past the end and from exceeds len, so the search is skipped and the
    // failure below is reported.
    const qsizetype crlf = from <= len ? header.indexOf(QLatin1String("\r\n"), from - 1) : -1;
    if (crlf < 0) {
        out.ok = false;
        out.error = QStringLiteral("Invalid procedure call or argument: the BUNIT card of the "
                                   "header has no \"=\" followed by a line end.");
        return out;
    }
    out.caption = header.mid(p - 1, crlf + 1 - p).trimmed();
    return out;
}

// ---- Comma-separated export ---------------------------------------------------------------

QString singleNumberText(float v)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral(" Inf") : QStringLiteral("-Inf");
    return PlainSingleText(v);
}

QByteArray csvExportText(const std::vector<float> &fileValues)
{
    QByteArray out;
    out.reserve(static_cast<qsizetype>(fileValues.size()) * 12);
    // Whole rows only: values left over after the last full row are not written.
    const size_t rows = fileValues.size() / kHltColumns;
    for (size_t r = 0; r < rows; ++r) {
        for (int c = 0; c < kHltColumns; ++c) {
            out.append(
                singleNumberText(fileValues[r * kHltColumns + static_cast<size_t>(c)]).toLatin1());
            if (c != kHltColumns - 1)
                out.append(',');
        }
        out.append("\r\n");
    }
    return out;
}

} // namespace SkyMap
