#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The lookahead delay of a Receiver or Send: a ring of L + 1 samples per channel through
    which the first two channels pass, each sample replaced by the one L places behind it.

    prepare [prepare thread, allocates]; process [audio thread].
*/
class LookaheadDelayLine
{
public:
    static constexpr int kMaxChannels = 2;

    /** Sets the delay to delaySamples (>= 0) and clears the ring. */
    void prepare (int delaySamples);

    /** Delays channels below min (numChannels, 2) of the buffer in place. */
    void process (juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

    int getDelaySamples() const noexcept { return delaySamples; }
    int getWritePosition() const noexcept { return delayWritePos; }

    /** Frees the ring (teardown). */
    void release();

private:
    juce::AudioBuffer<float> delayBuffer {kMaxChannels, 1};
    int delaySamples = 0;
    int delayWritePos = 0;
};
