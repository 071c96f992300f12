#include "views/ObjectLabel.h"

#include "platform/Cp1252.h"
#include "views/ByteCodec.h"

#include <cstring>

using namespace ViewsCodec;

namespace {

void putText(char *out, const QString &text, int width)
{
    const QByteArray field = Platform::Cp1252::fixedField(text, width);
    std::memcpy(out, field.constData(), static_cast<size_t>(width));
}

QString getText(const char *in, int width)
{
    return Platform::Cp1252::readFixedField(in, width);
}

template <size_t N> void putRaw(char *out, const std::array<char, N> &raw)
{
    std::memcpy(out, raw.data(), N);
}

template <size_t N> void getRaw(const char *in, std::array<char, N> &raw)
{
    std::memcpy(raw.data(), in, N);
}

} // namespace

void writeObjectLabel(const ObjectLabel &label, char *out)
{
    putText(out + 0, label.Text, ObjectLabel::kTextWidth);
    putF64(out + 100, label.X);
    putF64(out + 108, label.Y);
    putI16(out + 116, label.Anchor);
    putI32(out + 118, label.ForeColor);
    putI32(out + 122, label.BackColor);
    putI16(out + 126, label.Enabled);
    putRaw(out + 128, label.Reserved1);
    putI16(out + 144, label.FontSize);
    putText(out + 146, label.FontName, ObjectLabel::kFontNameWidth);
    putI16(out + 226, label.FontItalic);
    putI16(out + 228, label.FontBold);
    putI16(out + 230, label.FontUnderline);
    putRaw(out + 232, label.Reserved2);
    putI16(out + 244, label.Transparent);
    putI16(out + 246, label.Marker);
    putI16(out + 248, label.ControlSlot);
    putF64(out + 250, label.ScriptInterval);
    putF64(out + 258, label.NextRun);
    putText(out + 266, label.ScriptFile, ObjectLabel::kFileWidth);
    putText(out + 366, label.PictureFile, ObjectLabel::kFileWidth);
    putF64(out + 466, label.PictureHeight);
    putF64(out + 474, label.PictureWidth);
    putText(out + 482, label.Link, ObjectLabel::kLinkWidth);
    putRaw(out + 582, label.Reserved3);
}

QByteArray encodeObjectLabel(const ObjectLabel &label)
{
    QByteArray bytes(ObjectLabel::kRecordSize, '\0');
    writeObjectLabel(label, bytes.data());
    return bytes;
}

ObjectLabel readObjectLabel(const char *in)
{
    ObjectLabel label;
    label.Text = getText(in + 0, ObjectLabel::kTextWidth);
    label.X = getF64(in + 100);
    label.Y = getF64(in + 108);
    label.Anchor = getI16(in + 116);
    label.ForeColor = getI32(in + 118);
    label.BackColor = getI32(in + 122);
    label.Enabled = getI16(in + 126);
    getRaw(in + 128, label.Reserved1);
    label.FontSize = getI16(in + 144);
    label.FontName = getText(in + 146, ObjectLabel::kFontNameWidth);
    label.FontItalic = getI16(in + 226);
    label.FontBold = getI16(in + 228);
    label.FontUnderline = getI16(in + 230);
    getRaw(in + 232, label.Reserved2);
    label.Transparent = getI16(in + 244);
    label.Marker = getI16(in + 246);
    label.ControlSlot = getI16(in + 248);
    label.ScriptInterval = getF64(in + 250);
    label.NextRun = getF64(in + 258);
    label.ScriptFile = getText(in + 266, ObjectLabel::kFileWidth);
    label.PictureFile = getText(in + 366, ObjectLabel::kFileWidth);
    label.PictureHeight = getF64(in + 466);
    label.PictureWidth = getF64(in + 474);
    label.Link = getText(in + 482, ObjectLabel::kLinkWidth);
    getRaw(in + 582, label.Reserved3);
    return label;
}
