// The nearest star to a point and the texts shown for it.
#include "InfoTestSupport.h"

#include "info/StarInfo.h"

#include "astrotext/AngleText.h"

#include <gtest/gtest.h>

using namespace Info;
using InfoTest::star;

TEST(StarInfo, NearestStarAcrossTheEndsOfTheTable)
{
    const QVector<Catalog::StarRecord> stars = {
        star(0.05f, 10.0f, QStringLiteral("A")),   star(0.20f, 10.0f, QStringLiteral("B")),
        star(6.00f, 0.0f, QStringLiteral("C")),    star(6.09375f, 4.0f, QStringLiteral("D")),
        star(6.25f, 0.0f, QStringLiteral("E")),    star(23.90f, 10.0f, QStringLiteral("F")),
        star(23.995f, 10.0f, QStringLiteral("G")),
    };
    const double span = 24.0; // the window is 1.2 h either way
    // Close to 0 h the window is cut at 0 h: the stars below 24 h are not looked at.
    EXPECT_EQ(nearestStar(stars, 0.01, 10.0, span), 0);
    // Close to 24 h: the window ends at 23.999 h, the star there is the nearest.
    EXPECT_EQ(nearestStar(stars, 23.99, 10.0, span), 6);
    // The star just below the window's low end takes part and can win.
    EXPECT_EQ(nearestStar(stars, 6.25, 5.0, 2.0), 3) << "D at 6.09 h lies outside 6.15..6.35";
    // Of two stars at the same distance the earlier one wins: C and E lie 0.125 h
    // (1.875 degrees) on either side of 6.125 h; D is further.
    EXPECT_EQ(nearestStar(stars, 6.125, 0.0, span), 2);
    // No star at or above the window's low end.
    EXPECT_EQ(nearestStar(stars.mid(0, 2), 12.0, 0.0, span), std::nullopt);
    EXPECT_EQ(nearestStar({}, 12.0, 0.0, span), std::nullopt);
}

TEST(StarInfo, DescriptionAndMessage)
{
    const QString text = QStringLiteral("HR 7001 Mag>0.03 Spec>A0Va name:>Vega");
    EXPECT_EQ(starDescription(text),
              QStringLiteral("HR 7001\r\nMag: 0.03\r\nSpec: A0Va\r\nCommon Name:: Vega"));
    EXPECT_EQ(starDescription(QStringLiteral("plain>text  ")), QStringLiteral("plain: text  "));
    ModuleHorizel::ShowRADEChhmmss = false;
    const auto vega = star(18.6f, 38.8f, text);
    const QString message = starMessage(vega);
    EXPECT_TRUE(message.startsWith(starDescription(vega.Info)));
    EXPECT_TRUE(message.endsWith(QStringLiteral("\r\nRA: ") + ModuleHorizel::FormatRA(vega.RA) +
                                 QStringLiteral("\r\nDECL:  ") +
                                 ModuleHorizel::FormatDEC(vega.Dec)));
}
