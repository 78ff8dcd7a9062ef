/*
 * Turns a lookahead setting into a choice index, the index into milliseconds and the milliseconds
 * into a delay in samples. Values outside the table are clamped on the way, so a table read stays
 * in bounds. The announced latency goes through the same cap as the prepared delay once a maximum
 * block is known.
 */
#include "LookaheadChoices.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

int LookaheadChoices::indexForValue (float choiceValue) noexcept
{
    // A NaN or an infinity has no meaningful rounding, so it becomes index 0.
    if (! std::isfinite (choiceValue))
        return 0;
    // Clamping first keeps lround within the range of long; 7.6 rounds to 8 and is then cut to 5.
    const long rounded = std::lround (juce::jlimit (-1.0f, 100.0f, choiceValue));
    return (int) juce::jlimit (0L, (long) kLookaheadChoicesMs.size() - 1, rounded);
}

int LookaheadChoices::indexOf (const juce::RangedAudioParameter* lookaheadParameter) noexcept
{
    if (lookaheadParameter == nullptr)
        return 0;
    return indexForValue (lookaheadParameter->convertFrom0to1 (lookaheadParameter->getValue()));
}

std::int32_t LookaheadChoices::msForIndex (int index) noexcept
{
    return kLookaheadChoicesMs[(size_t) juce::jlimit (0, (int) kLookaheadChoicesMs.size() - 1, index)];
}

std::int64_t LookaheadChoices::samplesFor (std::int32_t ms, double sampleRate) noexcept
{
    return std::llround ((double) ms * 0.001 * sampleRate);
}

int LookaheadChoices::delaySamplesFor (std::int32_t ms, double sampleRate, int maximumBlockSize) noexcept
{
    const std::int64_t wanted = samplesFor (ms, sampleRate);
    // Widened to 64 bits before multiplying. Blocks of 64 give a cap of 240 x 64 = 15360 samples,
    // so 1000 ms at 48000 Hz (48000 samples) is cut to 15360.
    const std::int64_t cap = (std::int64_t) kMaxBlocksOfDelay * std::max (1, maximumBlockSize);
    return (int) std::max<std::int64_t> (0, std::min (wanted, cap));
}

int LookaheadChoices::announcedLatencyFor (std::int32_t ms, double currentSampleRate,
                                           int preparedMaximumBlock) noexcept
{
    const double rate = currentSampleRate > 0.0 ? currentSampleRate : kFallbackSampleRate;
    if (preparedMaximumBlock > 0)
        return delaySamplesFor (ms, rate, preparedMaximumBlock);
    return (int) std::llround (rate * ((double) ms * 0.001));
}
