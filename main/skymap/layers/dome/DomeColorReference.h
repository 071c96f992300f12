// The dome view's colour reference: the background picture's colour at every whole
// degree of RA and declination, sampled once from the main map while it shows the
// whole sky with the background alone, kept beside the picture (.RDC) and read back
// whenever the picture is loaded. The dome view paints one dot per entry.
//
// The .RDC file: the table's 65,341 entries as signed 32-bit little-endian integers,
// 261,364 bytes, no header, i (RA degree 0..360) running fastest:
//
//   offset 4 x (i + 361 x j)   RADECColors(i, j), Dec = j - 90 degrees
//
// So it begins with the 361 samples of Dec -90 (RA 0 to 360 degrees), then those of
// Dec -89, up to Dec +90. Each entry is a Windows colour 0x00BBGGRR, or -1 for a sample
// that fell outside the map picture. Its name is the picture's path with the last 3
// characters replaced by "RDC".
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>

namespace SkyMap {

class MapView;

// A sample that fell outside the map picture; the dome leaves such points unpainted.
inline constexpr qint32 kNoColorSample = -1;

class DomeColorReference
{
public:
    static constexpr int kRADegrees = 361;                     // i = 0..360
    static constexpr int kDecDegrees = 181;                    // j = 0..180
    static constexpr int kEntries = kRADegrees * kDecDegrees;  // 65,341
    static constexpr qint64 kFileBytes = qint64{kEntries} * 4; // 261,364

    // All entries 0 (black) until a reference is made or read.
    DomeColorReference();

    qint32 at(int i, int j) const { return RADECColors[index(i, j)]; }
    void set(int i, int j, qint32 color) { RADECColors[index(i, j)] = color; }

    // The file image of the table.
    QByteArray encode() const;
    // Takes the entries a file image holds; a shorter image fills the entries it holds
    // whole and sets the rest to kNoColorSample, so no colour of an earlier picture is
    // left mixed in.
    void decode(const QByteArray &bytes);

    // Writes the table to `path` whole (atomically). False with `error` set on failure.
    bool write(const QString &path, QString *error = nullptr) const;
    // FormMain.LoadRADECColors: reads `path` into the table. False with `error` set when
    // it cannot be read or holds fewer than the table's bytes; the table is then
    // unchanged.
    bool LoadRADECColors(const QString &path, QString *error = nullptr);

    // What making a reference needs of the main window; every hook may be left empty.
    struct CreateHooks
    {
        // The hourglass on (true) and off (false).
        std::function<void(bool)> busyCursor;
        // Makes every picture of the label picture array invisible.
        std::function<void()> hideLabelPictures;
        // How long to wait for a running redraw before giving up (milliseconds).
        int redrawWaitMs = 10000;
    };

    // FormMain.CreateRADECColorFile: waits (with a deadline) for a running redraw, shows
    // the whole sky on `map` with the background alone (clock off, real time, labels and
    // the dome view off meanwhile), samples the screen picture at every whole degree,
    // writes the file named after `bkFile` and reports the result in a message box. A
    // redraw that does not end in time or a file that cannot be written is reported and
    // no success message follows. True when the file was written.
    bool CreateRADECColorFile(MapView &map, const QString &bkFile, const CreateHooks &hooks);

    // Samples the table from `map`'s screen picture as it stands (no redraw).
    void sample(const MapView &map);

    std::array<qint32, kEntries> RADECColors{};

private:
    static size_t index(int i, int j)
    {
        return static_cast<size_t>(i) + static_cast<size_t>(kRADegrees) * static_cast<size_t>(j);
    }
};

} // namespace SkyMap
