#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

/** The host timeline position of a block's first sample, in samples.

    Sends stamp it into every published record and Receivers compare their own against it,
    so both sides must compute it the same way. quorrin::kUnknownPosition (INT64_MIN) when
    the host gives no usable position.
*/
class TimelinePosition
{
public:
    /** [audio thread] From the processor's play head (may be null) and current sample rate. */
    static std::int64_t fromPlayHead (juce::AudioPlayHead* playHead, double sampleRate);

    /** [any thread] From a position the play head gave (or did not give). */
    static std::int64_t fromPositionInfo (const juce::Optional<juce::AudioPlayHead::PositionInfo>& info,
                                          double sampleRate) noexcept;
};
