#pragma once
// Fonts the windows ask for by kind rather than by name.
#include <QFont>

namespace Platform {

// A font whose characters all have one width, for texts laid out in columns (FITS
// header cards, fixed-width catalogue records). The system's fixed font when Qt knows it
// to be fixed pitch; otherwise (fontconfig's "monospace" may name a font it does not
// mark as monospaced, such as Noto Sans Mono) the first installed family of a short list
// that is (DejaVu Sans Mono, which the installer installs, comes first). `pointSize`
// above 0 sets the size; otherwise the system font's size is kept.
QFont fixedPitchFont(int pointSize = 0);
// The same choice starting from `preferred` in place of the system's fixed font.
QFont fixedPitchFont(const QFont &preferred, int pointSize = 0);

} // namespace Platform
