#pragma once
// One label of a view: a text, or an active element whose text or picture a label
// script supplies, anchored on the sky map. Its stored form is a fixed 610-byte record
// (inside view files and the watches file); the three reserved stretches are kept as
// read so that a label written back is byte-for-byte the label that was read.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>

struct ObjectLabel
{
    // Widths of the fixed text fields, in bytes of the Windows-1252 code page.
    static constexpr int kTextWidth = 100;
    static constexpr int kFontNameWidth = 80;
    static constexpr int kFileWidth = 100;
    static constexpr int kLinkWidth = 100;
    // Size of the stored record.
    static constexpr int kRecordSize = 610;
    // What a view file holds of a label's numbers: positions (hours, degrees, percent or
    // pixels) and picture sizes (pixels) within a million, script intervals within a
    // million days. The view reader refuses a label beyond them, so nothing beyond them
    // is ever put into a label.
    static constexpr double kMaxCoordinate = 1.0e6;
    static constexpr double kMaxPictureSize = 1.0e6;
    static constexpr double kMaxScriptInterval = 1.0e6;

    // Fixed-length text fields hold their whole width as read, trailing blanks and NULs
    // included. A field never written holds NULs (as here by default); a text set by the
    // program is written cut to the width and padded with blanks.
    QString Text = QString(kTextWidth, QChar(0));
    // Anchor coordinates, in the unit of the anchor type.
    double X = 0.0;
    double Y = 0.0;
    // 0 RA/Dec, 1 AZ/EL, 2 screen percent, 3 pixels, 4 Sun, 5 Moon, 6 Jupiter.
    qint16 Anchor = 0;
    // Colour numbers: red in the low byte, then green, then blue.
    qint32 ForeColor = 0;
    qint32 BackColor = 0;
    // Flags are 16-bit: -1 true, 0 false; any non-zero value counts as set.
    qint16 Enabled = 0;
    std::array<char, 16> Reserved1{};
    qint16 FontSize = 0;
    QString FontName = QString(kFontNameWidth, QChar(0));
    qint16 FontItalic = 0;
    qint16 FontBold = 0;
    qint16 FontUnderline = 0;
    std::array<char, 12> Reserved2{};
    qint16 Transparent = 0;
    qint16 Marker = 0;
    // Active-label control 1..20, 0 none.
    qint16 ControlSlot = 0;
    // Days between two runs of the label script.
    double ScriptInterval = 0.0;
    // Date-time value (UT) of the next script run or re-show.
    double NextRun = 0.0;
    QString ScriptFile = QString(kFileWidth, QChar(0));
    QString PictureFile = QString(kFileWidth, QChar(0));
    double PictureHeight = 0.0;
    double PictureWidth = 0.0;
    QString Link = QString(kLinkWidth, QChar(0));
    std::array<char, 28> Reserved3{};

    bool operator==(const ObjectLabel &) const = default;
};

// 16-bit flag values as the files hold them.
inline constexpr qint16 kFlagTrue = -1;
inline constexpr qint16 kFlagFalse = 0;
inline constexpr qint16 toFlag(bool on)
{
    return on ? kFlagTrue : kFlagFalse;
}
inline constexpr bool isSet(qint16 flag)
{
    return flag != 0;
}

// The 610-byte stored form of a label: text fields in Windows-1252, cut to their width
// and padded with blanks; numbers little-endian; reserved bytes as held.
QByteArray encodeObjectLabel(const ObjectLabel &label);
// Writes the stored form into `out`, which must have room for 610 bytes.
void writeObjectLabel(const ObjectLabel &label, char *out);
// Reads a label from 610 bytes at `in`; text fields keep their whole width.
ObjectLabel readObjectLabel(const char *in);
