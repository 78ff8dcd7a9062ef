#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** What a Send publishes for one block: the absolute peaks of channels 0 and 1, forced to
    silence when the louder of them is at or under the gate, or when Send Bypass is on.

    [audio thread] all members; no allocation.
*/
class SendGate
{
public:
    static constexpr float kGateOffDb = -60.0f;

    struct Peaks
    {
        float peak0 = 0.0f, peak1 = 0.0f;
    };

    /** Peaks of channels 0 and 1 (peak1 = 0 for one channel); 0 for both when the buffer is
        flagged as clear or has no channels. */
    static Peaks measure (const juce::AudioBuffer<float>& buffer) noexcept;

    /** Linear threshold of a gate in dB: 10^(dB/20) above -60 dB, 0 (gate off) otherwise. */
    static float thresholdFor (float gateDb) noexcept;

    /** True when max(peak0, peak1, 0) is at most the threshold. */
    static bool isGated (Peaks peaks, float threshold) noexcept;

    /** The peaks to publish: zeros for a gated or bypassed block, else the peaks unchanged. */
    static Peaks apply (Peaks peaks, float gateDb, bool sendBypass) noexcept;
};
