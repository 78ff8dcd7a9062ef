/*
 * Turns what the host reports into a sample position, preferring its sample count to its seconds,
 * with quorrin::kUnknownPosition when neither is usable.
 */
#include "TimelinePosition.h"

#include "SharedAudioBusSegment.h"

#include <cmath>

std::int64_t TimelinePosition::fromPlayHead (juce::AudioPlayHead* playHead, double sampleRate)
{
    if (playHead == nullptr)
        return quorrin::kUnknownPosition;

    return fromPositionInfo (playHead->getPosition (), sampleRate);
}

std::int64_t
TimelinePosition::fromPositionInfo (const juce::Optional<juce::AudioPlayHead::PositionInfo>& info,
                                    double sampleRate) noexcept
{
    if (!info.hasValue ())
        return quorrin::kUnknownPosition;

    if (const auto samples = info->getTimeInSamples ())
        return *samples;

    // A zero, negative or NaN rate fails this test, so seconds are not scaled by it.
    if (sampleRate > 0.0)
    {
        if (const auto seconds = info->getTimeInSeconds ())
        {
            // 1.5 s at 48000 Hz gives 72000; the bound below stays under the int64 maximum, about
            // 9.22e18.
            const double exact = sampleRate * *seconds;

            // llround has no result for these; the platform gives INT64_MIN anyway, say so.
            if (!std::isfinite (exact) || std::abs (exact) >= 9.2e18)
                return quorrin::kUnknownPosition;

            return (std::int64_t) std::llround (exact);
        }
    }

    return quorrin::kUnknownPosition;
}
