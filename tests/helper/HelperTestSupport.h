#pragma once
// Shared pieces of the helper-object tests.
#include "helper_library/ModAstroSubs.h"

#include "astro/DateTimeValue.h"

#include "platform/Clock.h"
#include "platform/LateBound.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <functional>

namespace HelperTest {

// The site state is per thread and the clock per process: every case starts clean.
class HelperFixture : public ::testing::Test
{
protected:
    void SetUp() override { ModAstroSubs::resetSite(); }
    void TearDown() override
    {
        Platform::setClock(nullptr);
        ModAstroSubs::resetSite();
    }
};

inline double ut(int y, int mo, int d, int h = 0, int mi = 0, double s = 0.0)
{
    return DateTimeValue::fromParts(y, mo, d, h, mi, s);
}

inline QVariant dateArg(double value)
{
    return Platform::dateVariant(value);
}

// The number a result holds; fails the case when it holds none.
inline double num(const QVariant &v)
{
    bool ok = false;
    const double x = v.toDouble(&ok);
    EXPECT_TRUE(ok) << "not a number: " << v.typeName();
    return x;
}

// The late-bound error number `f` throws, or 0 when it throws none.
inline int errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Platform::LateBoundError &e) {
        return e.number();
    }
    return 0;
}

// Sets the site and the date the way the watch windows do.
inline void setSite(Platform::LateBound &h, double latDeg, double lngWestDeg, double utDate)
{
    h.let(QStringLiteral("lat"), latDeg);
    h.let(QStringLiteral("LNG"), lngWestDeg);
    h.let(QStringLiteral("UTDate"), dateArg(utDate));
}

} // namespace HelperTest
