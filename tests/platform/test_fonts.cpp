// The fixed-pitch font the column windows use.
#include "platform/Fonts.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

// Every character of a fixed-pitch font advances alike, so columns line up.
void expectColumnsLineUp(const QFont &font)
{
    const QFontInfo info(font);
    EXPECT_TRUE(info.fixedPitch()) << info.family().toStdString();
    const QFontMetrics fm(font);
    EXPECT_EQ(fm.horizontalAdvance(QStringLiteral("iiiiiiiiii")),
              fm.horizontalAdvance(QStringLiteral("WWWWWWWWWW")))
        << info.family().toStdString();
}

TEST(FixedPitchFont, TheSystemsFixedFontOrAFallbackIsFixedPitch)
{
    expectColumnsLineUp(Platform::fixedPitchFont());
    const QFont sized = Platform::fixedPitchFont(9);
    EXPECT_EQ(sized.pointSize(), 9);
    expectColumnsLineUp(sized);
}

// Where the first choice resolves to a font not marked fixed pitch (as fontconfig's
// "monospace" does where Noto Sans Mono is installed), an installed fixed-pitch family
// takes its place at the asked size.
TEST(FixedPitchFont, AProportionalFirstChoiceFallsBackToAFixedPitchFamily)
{
    QFont proportional(QStringLiteral("DejaVu Sans"), 11);
    ASSERT_FALSE(QFontInfo(proportional).fixedPitch());
    const QFont font = Platform::fixedPitchFont(proportional);
    expectColumnsLineUp(font);
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(font.pointSize(), 11);
    EXPECT_EQ(Platform::fixedPitchFont(proportional, 8).pointSize(), 8);
}

} // namespace
