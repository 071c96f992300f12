// The motion watch's rules on plain numbers: readings at given milliseconds, expectations,
// and what the watch finds.
#include "control_point/MotionWatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ControlPoint::MotionWatch;
using Kind = MotionWatch::Finding::Kind;

namespace {

struct Step
{
    qint64 ms;
    double az; // < -900: no reading at this step
};

// Feeds azimuth readings at their times and judges after each; returns what was found,
// as "<ms>:<kind>[r]".
std::string run(MotionWatch &w, const std::vector<Step> &steps,
                std::optional<double> trackAz = std::nullopt)
{
    std::string out;
    for (const Step &s : steps) {
        if (s.az > -900) {
            w.reading(MotionWatch::AZ, s.az, s.ms);
            w.reading(MotionWatch::EL, 30, s.ms);
        }
        const auto target = [&](MotionWatch::Axis axis) -> std::optional<double> {
            if (axis == MotionWatch::AZ)
                return trackAz;
            return 30.0;
        };
        for (const MotionWatch::Finding &f : w.judge(s.ms, target)) {
            if (f.axis != MotionWatch::AZ)
                continue;
            static const char *const names[] = {"unread", "uncommanded", "noprogress", "lag"};
            out += std::to_string(s.ms) + ":" + names[static_cast<int>(f.kind)] +
                   (f.repeat ? "r" : "") + " ";
        }
    }
    return out;
}

} // namespace

TEST(MotionWatchRules, EachDisagreementIsFoundOnceAndOnlyAfterItsGrace)
{
    const struct
    {
        const char *name;
        MotionWatch::Expect expect;
        std::vector<Step> steps;
        std::optional<double> trackAz;
        const char *found;
    } cases[] = {
        // Coasting within the settle time after a stop, then at rest: nothing.
        {"a stop that coasts",
         MotionWatch::Expect::Standing,
         {{0, 100}, {1000, 103}, {1900, 104}, {3000, 104}, {4000, 104.05}},
         {},
         ""},
        // Turning on after the settle: found, then again (a repeat) while it goes on.
        {"motion nobody commanded",
         MotionWatch::Expect::Standing,
         {{0, 100}, {2500, 100}, {3500, 101}, {4500, 102}, {5500, 103}, {6500, 104}, {7500, 104}},
         {},
         "3500:uncommanded 5500:uncommandedr "},
        // No reading for more than two seconds: unknown once, and nothing compared.
        {"silence",
         MotionWatch::Expect::Standing,
         {{0, 100}, {1000, 100}, {2500, -999}, {3100, -999}, {5000, -999}},
         {},
         "3100:unread "},
        // A move whose readings stand still for ten seconds from its command.
        {"a stall",
         MotionWatch::Expect::Moving,
         {{0, 100}, {1000, 105}, {2000, 110}, {3000, 115}, {8000, 115}, {13000, 115}, {13100, 115}},
         {},
         "13100:noprogress "},
        // A rotator that only starts after seven seconds is no stall.
        {"a slow start",
         MotionWatch::Expect::Moving,
         {{0, 100}, {3000, 100}, {6000, 100}, {7000, 101}, {9000, 110}, {12000, 125}, {14000, 135}},
         {},
         ""},
        // A track that lags beyond its box for more than three seconds.
        {"a lagging track",
         MotionWatch::Expect::Tracking,
         {{0, 100}, {1000, 100}, {2000, 100}, {4100, 100}, {4200, 100}, {6000, 100}},
         142.0,
         "4100:lag "},
        {"a track within its box",
         MotionWatch::Expect::Tracking,
         {{0, 141.6}, {2000, 141.7}, {6000, 141.8}},
         142.0,
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MotionWatch w;
        w.setErrorBox(0.5, 0.5);
        if (c.expect == MotionWatch::Expect::Standing)
            w.expectStanding(MotionWatch::AZ, 0);
        else if (c.expect == MotionWatch::Expect::Moving)
            w.expectMove(MotionWatch::AZ, 200, 0);
        else
            w.expectTracking(MotionWatch::AZ, 0);
        w.expectStanding(MotionWatch::EL, 0);
        EXPECT_EQ(run(w, c.steps, c.trackAz), c.found);
    }
}

// A stop given because of motion does not make that motion news again; a new command
// does, and a position lost and found again is no motion.
TEST(MotionWatchRules, WhatWasSaidStaysSaidUntilANewExpectation)
{
    MotionWatch w;
    w.setErrorBox(0.5, 0.5);
    w.expectStanding(MotionWatch::AZ, 0);
    w.expectStanding(MotionWatch::EL, 0);
    EXPECT_EQ(run(w, {{0, 100}, {2500, 100}, {3000, 102}}), "3000:uncommanded ");
    w.expectStanding(MotionWatch::AZ, 3100); // the stop it called for
    EXPECT_EQ(run(w, {{4000, 103}, {5200, 103}, {6000, 105}}), "6000:uncommandedr ");
    w.lost(MotionWatch::AZ);
    EXPECT_EQ(run(w, {{9000, 150}, {10000, 150}}), "");
    w.expectMove(MotionWatch::AZ, 200, 10000);
    w.expectStanding(MotionWatch::AZ, 10100);
    EXPECT_EQ(run(w, {{11000, 150}, {12500, 150}, {13000, 152}}), "13000:uncommanded ");
    // Across north the short way round: 359.9 and 0.1 are two tenths apart.
    EXPECT_NEAR(MotionWatch::offBy(MotionWatch::AZ, 359.9, 0.1), 0.2, 1e-9);
    EXPECT_TRUE(w.within(MotionWatch::AZ, 359.8, 0.2));
}
