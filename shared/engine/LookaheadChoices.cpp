/*
 * Turns a lookahead parameter value into a table index, an index into milliseconds, and
 * milliseconds into samples at a given rate. Inputs outside the table are clamped to its ends.
 */
#include "LookaheadChoices.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <limits>

int LookaheadChoices::indexForValue (float choiceValue) noexcept
{
    if (!std::isfinite (choiceValue))
        return 0;
    // Limited before rounding because lround has no defined result for values beyond long; 1.0e9
    // becomes 100 here and index 5 below.
    const long rounded = std::lround (juce::jlimit (-1.0f, 100.0f, choiceValue));
    return (int) juce::jlimit (0L, (long) kLookaheadChoicesMs.size () - 1, rounded);
}

int LookaheadChoices::indexOf (const juce::RangedAudioParameter* lookaheadParameter) noexcept
{
    if (lookaheadParameter == nullptr)
        return 0;
    return indexForValue (lookaheadParameter->convertFrom0to1 (lookaheadParameter->getValue ()));
}

std::int32_t LookaheadChoices::msForIndex (int index) noexcept
{
    return kLookaheadChoicesMs[(size_t) juce::jlimit (0, (int) kLookaheadChoicesMs.size () - 1, index)];
}

std::int64_t LookaheadChoices::samplesFor (std::int32_t ms, double sampleRate) noexcept
{
    return std::llround ((double) ms * 0.001 * sampleRate);
}

int LookaheadChoices::delaySamplesFor (std::int32_t ms, double sampleRate) noexcept
{
    const double samples = juce::jlimit (0, kLookaheadChoicesMs.back (), ms) * 0.001 * sampleRate;
    // The negated comparison also catches NaN, which samples <= 0.0 would let through.
    if (!(samples > 0.0))
        return 0; // also a rate of 0
    // The cap keeps the cast to int in range: a rate of 1.0e300 ends at 1073741824.
    const auto rounded = std::llround (std::min (samples, (double) std::numeric_limits<int>::max () / 2));
    return rounded < 1 ? 0 : (int) rounded;
}

int LookaheadChoices::announcedLatencyFor (std::int32_t ms, double currentSampleRate) noexcept
{
    return delaySamplesFor (ms, currentSampleRate > 0.0 ? currentSampleRate : kFallbackSampleRate);
}
