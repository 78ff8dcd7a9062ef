/*
 * Checks the two halves of the gate separately. Small buffers with known samples go through
 * measure(), and a table of peaks, gate settings and bypass states goes through apply(), where a
 * block must come out either unchanged or as two zeros.
 */
#include "SendGate.h"

#include <gtest/gtest.h>

namespace
{
juce::AudioBuffer<float> twoChannel (float a0, float a1)
{
    juce::AudioBuffer<float> b (2, 64);
    // clear() zeroes the samples and flags the buffer as clear; the setSample() calls below lift
    // the flag, so measure() really scans the data.
    b.clear ();
    b.setSample (0, 10, a0);
    b.setSample (1, 20, a1);
    return b;
}
} // namespace

TEST (SendGate, MeasuresBothChannelsByMagnitude)
{
    auto b = twoChannel (-0.5f, 0.25f);
    // A smaller positive sample beside -0.5: taking the plain maximum would give 0.4 instead of
    // 0.5.
    b.setSample (0, 30, 0.4f);
    const auto p = SendGate::measure (b);
    EXPECT_EQ (p.peak0, 0.5f);
    EXPECT_EQ (p.peak1, 0.25f);

    juce::AudioBuffer<float> mono (1, 32);
    mono.clear ();
    mono.setSample (0, 3, -0.75f);
    EXPECT_EQ (SendGate::measure (mono).peak0, 0.75f);
    EXPECT_EQ (SendGate::measure (mono).peak1, 0.0f);

    // Only channels 0 and 1 count.
    juce::AudioBuffer<float> three (3, 16);
    three.clear ();
    three.setSample (2, 0, 1.0f);
    EXPECT_EQ (SendGate::measure (three).peak0, 0.0f);
    EXPECT_EQ (SendGate::measure (three).peak1, 0.0f);

    // A buffer flagged as clear reads as silence whatever its memory holds.
    juce::AudioBuffer<float> cleared (2, 16);
    cleared.getWritePointer (0)[0] = 0.9f;
    cleared.clear ();
    cleared.getArrayOfReadPointers (); // reading does not unflag it
    EXPECT_TRUE (cleared.hasBeenCleared ());
    EXPECT_EQ (SendGate::measure (cleared).peak0, 0.0f);

    // A default-constructed buffer has no channels, so there is no channel 0 to read.
    juce::AudioBuffer<float> empty;
    EXPECT_EQ (SendGate::measure (empty).peak0, 0.0f);
}

TEST (SendGate, MasksAtOrUnderTheThresholdAndUnderSendBypass)
{
    // -20 * 0.05 = -1, hence 0.1. The rows below reuse this computed float, so they test exact
    // equality and the very next float above it.
    const float t20 = SendGate::thresholdFor (-20.0f);
    EXPECT_FLOAT_EQ (t20, 0.1f);
    EXPECT_EQ (SendGate::thresholdFor (-60.0f), 0.0f); // gate off
    EXPECT_EQ (SendGate::thresholdFor (-70.0f), 0.0f);
    // Just above the off position the threshold is small but real, about 0.0011.
    EXPECT_GT (SendGate::thresholdFor (-59.0f), 0.0f);

    const struct
    {
        // published tells whether both peaks come out unchanged; when it is false both must be 0,
        // even if only one of them was under the threshold.
        float gateDb, peak0, peak1;
        bool bypass, published;
    } rows[] = {
        {-60.0f, 0.0f, 0.0f, false, false}, // gate off, silence: zeros anyway
        {-60.0f, 1e-9f, 0.0f, false, true}, // gate off passes any sound
        {-20.0f, t20, 0.0f, false, false},  // equal to the threshold: gated
        {-20.0f, 0.0f, t20, false, false},
        {-20.0f, std::nextafter (t20, 1.0f), 0.01f, false, true}, // louder: both peaks pass
        {-20.0f, 0.01f, 0.5f, false, true},                       // the louder channel decides
        {-20.0f, 0.9f, 0.9f, true, false},                        // Send Bypass
        {-60.0f, 0.9f, 0.0f, true, false},
    };
    for (const auto& r : rows)
    {
        const auto out = SendGate::apply ({r.peak0, r.peak1}, r.gateDb, r.bypass);
        if (r.published)
        {
            // Exact comparison is right here because passed peaks are returned without any
            // arithmetic.
            EXPECT_EQ (out.peak0, r.peak0) << r.gateDb << " " << r.peak0 << " " << r.peak1;
            EXPECT_EQ (out.peak1, r.peak1) << r.gateDb << " " << r.peak0 << " " << r.peak1;
        }
        else
        {
            EXPECT_EQ (out.peak0, 0.0f) << r.gateDb << " " << r.peak0 << " " << r.peak1;
            EXPECT_EQ (out.peak1, 0.0f) << r.gateDb << " " << r.peak0 << " " << r.peak1;
        }
    }
}
