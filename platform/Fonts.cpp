#include "platform/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace Platform {

namespace {

bool resolvesFixedPitch(const QFont &font)
{
    return QFontInfo(font).fixedPitch();
}

} // namespace

QFont fixedPitchFont(int pointSize)
{
    return fixedPitchFont(QFontDatabase::systemFont(QFontDatabase::FixedFont), pointSize);
}

QFont fixedPitchFont(const QFont &preferred, int pointSize)
{
    QFont font = preferred;
    if (pointSize > 0)
        font.setPointSize(pointSize);
    if (resolvesFixedPitch(font))
        return font;
    // Families that fontconfig marks as monospaced wherever they are installed.
    static const QStringList fallbacks{
        QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
        QStringLiteral("Noto Mono"),        QStringLiteral("FreeMono"),
        QStringLiteral("Courier New"),
    };
    for (const QString &family : fallbacks) {
        QFont candidate = font;
        candidate.setFamilies({family});
        candidate.setStyleHint(QFont::TypeWriter);
        candidate.setFixedPitch(true);
        if (QFontInfo(candidate).family() == family && resolvesFixedPitch(candidate))
            return candidate;
    }
    // Nothing fixed pitch is installed: let the font matcher pick what it can.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

} // namespace Platform
