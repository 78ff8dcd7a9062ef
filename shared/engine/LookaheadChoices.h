#pragma once

#include <array>
#include <cstdint>

namespace juce
{
class RangedAudioParameter;
}

/** The Receivers' lookahead choices and the latency rules built on them, shared by both
    Receiver editions. All members are pure functions. [any thread]
*/
class LookaheadChoices
{
public:
    static constexpr std::array<std::int32_t, 6> kLookaheadChoicesMs{0, 50, 100, 200, 500, 1000};
    static constexpr double kFallbackSampleRate = 48000.0;

    /** The choice index of a "lookahead" value: rounded, clamped to 0..5. */
    static int indexForValue (float choiceValue) noexcept;

    /** The choice index of the parameter (0 without one). */
    static int indexOf (const juce::RangedAudioParameter* lookaheadParameter) noexcept;

    /** Milliseconds of a choice index, the index clamped to 0..5. */
    static std::int32_t msForIndex (int index) noexcept;

    /** llround (ms x 0.001 x sampleRate). */
    static std::int64_t samplesFor (std::int32_t ms, double sampleRate) noexcept;

    /** The delay-line length (and latency) of a lookahead, for Receivers and Sends alike: the
        whole lookahead (limited to 0..1000 ms) in samples at any block size, rounded, so the
        music is delayed exactly as far as the Sends delay the voice; 0 without a sample rate. */
    static int delaySamplesFor (std::int32_t ms, double sampleRate) noexcept;

    /** The latency announced after a lookahead change: delaySamplesFor at the current rate, or
        at 48000 Hz when the processor has no sample rate yet. */
    static int announcedLatencyFor (std::int32_t ms, double currentSampleRate) noexcept;
};
