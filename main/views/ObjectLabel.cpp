/*
 * Turns a label into its fixed 610-byte record and back. writeObjectLabel and readObjectLabel hold
 * the same table of offsets, each field starting where the one before it ends, so a change to one
 * must be made in the other or stored labels no longer read back. Text goes through the
 * Windows-1252 field helpers, numbers are little-endian, and reserved stretches are copied
 * untouched. encodeObjectLabel runs the writer on a buffer of its own.
 */
#include "views/ObjectLabel.h"

#include "binary/LittleEndian.h"
#include "platform/Cp1252.h"

#include <cstring>

namespace {

void putText(char *out, const QString &text, int width)
{
    // The copy takes exactly `width` bytes, so the field must be at least that long.
    const QByteArray field = Platform::Cp1252::fixedField(text, width);
    std::memcpy(out, field.constData(), static_cast<size_t>(width));
}

QString getText(const char *in, int width)
{
    return Platform::Cp1252::readFixedField(in, width);
}

// The length comes from the array type, while the offsets below are plain numbers: resizing a
// reserved array in ObjectLabel means moving every later field as well.
template <size_t N> void putRaw(char *out, const std::array<char, N> &raw)
{
    std::memcpy(out, raw.data(), N);
}

template <size_t N> void getRaw(const char *in, std::array<char, N> &raw)
{
    std::memcpy(raw.data(), in, N);
}

} // namespace

// Offsets are running sums of the field sizes: Text fills bytes 0 to 99, X starts at 100, Y at
// 108, Anchor at 116, and Reserved3 starts at 582 and takes 28 bytes, ending at 610.
void writeObjectLabel(const ObjectLabel &label, char *out)
{
    putText(out + 0, label.Text, ObjectLabel::kTextWidth);
    LittleEndian::putF64(out + 100, label.X);
    LittleEndian::putF64(out + 108, label.Y);
    LittleEndian::putI16(out + 116, label.Anchor);
    LittleEndian::putI32(out + 118, label.ForeColor);
    LittleEndian::putI32(out + 122, label.BackColor);
    // Flags are written as held, not forced to -1 or 0, so another non-zero value read from a file
    // survives.
    LittleEndian::putI16(out + 126, label.Enabled);
    putRaw(out + 128, label.Reserved1);
    LittleEndian::putI16(out + 144, label.FontSize);
    putText(out + 146, label.FontName, ObjectLabel::kFontNameWidth);
    LittleEndian::putI16(out + 226, label.FontItalic);
    LittleEndian::putI16(out + 228, label.FontBold);
    LittleEndian::putI16(out + 230, label.FontUnderline);
    putRaw(out + 232, label.Reserved2);
    LittleEndian::putI16(out + 244, label.Transparent);
    LittleEndian::putI16(out + 246, label.Marker);
    LittleEndian::putI16(out + 248, label.ControlSlot);
    LittleEndian::putF64(out + 250, label.ScriptInterval);
    LittleEndian::putF64(out + 258, label.NextRun);
    putText(out + 266, label.ScriptFile, ObjectLabel::kFileWidth);
    putText(out + 366, label.PictureFile, ObjectLabel::kFileWidth);
    LittleEndian::putF64(out + 466, label.PictureHeight);
    LittleEndian::putF64(out + 474, label.PictureWidth);
    putText(out + 482, label.Link, ObjectLabel::kLinkWidth);
    putRaw(out + 582, label.Reserved3);
}

QByteArray encodeObjectLabel(const ObjectLabel &label)
{
    QByteArray bytes(ObjectLabel::kRecordSize, '\0');
    writeObjectLabel(label, bytes.data());
    return bytes;
}

// Values are not judged here; the view reader tests their ranges afterwards.
ObjectLabel readObjectLabel(const char *in)
{
    ObjectLabel label;
    label.Text = getText(in + 0, ObjectLabel::kTextWidth);
    label.X = LittleEndian::getF64(in + 100);
    label.Y = LittleEndian::getF64(in + 108);
    label.Anchor = LittleEndian::getI16(in + 116);
    label.ForeColor = LittleEndian::getI32(in + 118);
    label.BackColor = LittleEndian::getI32(in + 122);
    label.Enabled = LittleEndian::getI16(in + 126);
    getRaw(in + 128, label.Reserved1);
    label.FontSize = LittleEndian::getI16(in + 144);
    label.FontName = getText(in + 146, ObjectLabel::kFontNameWidth);
    label.FontItalic = LittleEndian::getI16(in + 226);
    label.FontBold = LittleEndian::getI16(in + 228);
    label.FontUnderline = LittleEndian::getI16(in + 230);
    getRaw(in + 232, label.Reserved2);
    label.Transparent = LittleEndian::getI16(in + 244);
    label.Marker = LittleEndian::getI16(in + 246);
    label.ControlSlot = LittleEndian::getI16(in + 248);
    label.ScriptInterval = LittleEndian::getF64(in + 250);
    label.NextRun = LittleEndian::getF64(in + 258);
    label.ScriptFile = getText(in + 266, ObjectLabel::kFileWidth);
    label.PictureFile = getText(in + 366, ObjectLabel::kFileWidth);
    label.PictureHeight = LittleEndian::getF64(in + 466);
    label.PictureWidth = LittleEndian::getF64(in + 474);
    label.Link = getText(in + 482, ObjectLabel::kLinkWidth);
    getRaw(in + 582, label.Reserved3);
    return label;
}
