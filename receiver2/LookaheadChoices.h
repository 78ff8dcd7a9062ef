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
    static constexpr std::array<std::int32_t, 6> kLookaheadChoicesMs {0, 50, 100, 200, 500, 1000};
    static constexpr int kMaxBlocksOfDelay = 240;
    static constexpr double kFallbackSampleRate = 48000.0;

    /** The choice index of a "lookahead" value: rounded, clamped to 0..5. */
    static int indexForValue (float choiceValue) noexcept;

    /** The choice index of the parameter (0 without one). */
    static int indexOf (const juce::RangedAudioParameter* lookaheadParameter) noexcept;

    /** Milliseconds of a choice index, the index clamped to 0..5. */
    static std::int32_t msForIndex (int index) noexcept;

    /** llround (ms x 0.001 x sampleRate). */
    static std::int64_t samplesFor (std::int32_t ms, double sampleRate) noexcept;

    /** The delay-line length (and latency) that prepareToPlay uses: the lookahead in samples,
        capped at 240 times the announced maximum block (taken as at least 1), never negative. */
    static int delaySamplesFor (std::int32_t ms, double sampleRate, int maximumBlockSize) noexcept;

    /** The latency announced after a lookahead change: at 48000 Hz when the processor has no
        sample rate yet; capped as delaySamplesFor caps it once a maximum block has been
        prepared (preparedMaximumBlock > 0), so the delay line can always apply it. */
    static int announcedLatencyFor (std::int32_t ms, double currentSampleRate, int preparedMaximumBlock) noexcept;
};
