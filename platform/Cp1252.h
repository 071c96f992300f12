#pragma once
// The "system code page" of our files: Windows-1252, as a table of our own. Fixed-length
// text fields and text files are bytes in this code page, never the locale's encoding.
#include <QByteArray>
#include <QString>

namespace Platform::Cp1252 {

// Characters without a code in the page become '?'.
QByteArray encode(const QString &text);
// The characters of `text` that the page has no code for (those encode() writes as '?'),
// each once, in the order they first appear; a character beyond the 16-bit range stays
// whole. Empty when the page holds the whole text.
QString unheldCharacters(const QString &text);
// Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D (unassigned) become U+0081... as the page's
// customary best-fit mapping does, so a round trip keeps every byte.
QString decode(const QByteArray &bytes);
QString decode(const char *bytes, int length);
// A fixed field of exactly `width` bytes: encoded, cut to width, padded with blanks.
QByteArray fixedField(const QString &text, int width);
// Reads a fixed field back; trailing blanks and NULs are kept unless `trim` is set.
QString readFixedField(const char *bytes, int width, bool trim = false);

} // namespace Platform::Cp1252
