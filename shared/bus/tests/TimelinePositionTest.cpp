/*
 * Checks how what a host's play head reports becomes a timeline position in samples. A table row
 * fills a FakePlayHead, which goes to fromPlayHead together with the row's sample rate, and the
 * result is compared with the row's expected count. A null play head needs no row data, so it has
 * a test of its own.
 */
#include "TimelinePosition.h"
#include "FakePlayHead.h"
#include "SharedAudioBusSegment.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using quorrin::kUnknownPosition;

struct PositionCase
{
    const char* name;
    bool hasPosition;
    juce::Optional<juce::int64> samples;
    juce::Optional<double> seconds;
    double sampleRate;
    // A sample time wins over seconds when both are set; seconds alone are multiplied by the rate
    // and rounded, so 2.5 x 48000 gives 120000.
    std::int64_t expected;
};

// GoogleTest finds this overload through argument-dependent lookup and prints the row's name in
// place of the struct's bytes.
void PrintTo (const PositionCase& c, std::ostream* os)
{
    *os << c.name;
}

class TimelinePositionCase : public ::testing::TestWithParam<PositionCase>
{
};

TEST_P (TimelinePositionCase, FollowsThePlayHead)
{
    const auto& c = GetParam ();
    FakePlayHead head;

    // Leaving head.position untouched is a different case from setting a position whose two times
    // are both empty (rows noPosition and neither).
    if (c.hasPosition)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setTimeInSamples (c.samples);
        info.setTimeInSeconds (c.seconds);
        head.position = info;
    }

    EXPECT_EQ (TimelinePosition::fromPlayHead (&head, c.sampleRate), c.expected);
}

const double kNaNSeconds = std::numeric_limits<double>::quiet_NaN ();

// clang-format off
INSTANTIATE_TEST_SUITE_P (Rows, TimelinePositionCase, ::testing::Values (
    PositionCase { "noPosition",          false, {},                   {},             48000, kUnknownPosition },
    PositionCase { "neither",             true,  {},                   {},             48000, kUnknownPosition },
    PositionCase { "samples",             true,  juce::int64 (777),    {},             48000, 777 },
    PositionCase { "samplesWin",          true,  juce::int64 (-5),     2.5,            48000, -5 },
    PositionCase { "samplesAtMin",        true,  kUnknownPosition,             {},             48000, kUnknownPosition },
    PositionCase { "secondsOnly",         true,  {},                   2.5,            48000, 120000 },
    PositionCase { "secondsRounded",      true,  {},                   1.0 / 3.0,      44100, 14700 },
    PositionCase { "secondsNegative",     true,  {},                   -0.5,           48000, -24000 },
    PositionCase { "secondsNoRate",       true,  {},                   2.5,            0,     kUnknownPosition },
    PositionCase { "secondsNaN",          true,  {},                   kNaNSeconds,           48000, kUnknownPosition },
    PositionCase { "secondsBeyondRange",  true,  {},                   1.0e300,        48000, kUnknownPosition }
));
// clang-format on

TEST (TimelinePosition, NoPlayHeadIsUnknown)
{
    EXPECT_EQ (TimelinePosition::fromPlayHead (nullptr, 48000.0), kUnknownPosition);
}
} // namespace
