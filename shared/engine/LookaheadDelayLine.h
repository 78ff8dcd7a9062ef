#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** The lookahead delay of a Receiver or Send: a ring per channel, sized when preparing for
    the largest delay the plug-in can report, through which the first two channels pass.

    The delay may change on the audio thread at any block boundary, so that the delay applied
    always follows the latency the host was last told, also in hosts that do not prepare
    again after a latency change. A change crossfades from the old read position to the new
    one over a few milliseconds, so the jump in time is not heard as a click (before the first
    block after prepare it switches at once); while a crossfade runs, a newer request waits
    for the next block boundary after it.

    prepare, release [prepare thread, allocate]; requestDelaySamples [any thread]; requestAsLatency [prepare
   or message thread]; process [audio thread]; getters [any thread].
*/
class LookaheadDelayLine
{
public:
    static constexpr int kMaxChannels = 2;
    static constexpr double kCrossfadeSeconds = 0.005;

    /** Makes room for delays up to maxDelaySamples, starts at delaySamples (both >= 0,
        delaySamples limited to the room) and clears the ring. A change of delay crossfades
        over crossfadeSamples (at least 1). */
    void prepare (int maxDelaySamples, int delaySamples, int crossfadeSamples);

    /** The crossfade length prepare should take at a sample rate. */
    static int crossfadeSamplesFor (double sampleRate) noexcept;

    /** The delay to switch to at the start of the next block, limited to 0..max. */
    void requestDelaySamples (int samples) noexcept;

    /** Requests the delay and tells the host it is the processor's latency, the delay first:
        a block that sees the new figure must also apply it. [prepare or message thread] */
    void requestAsLatency (juce::AudioProcessor& processor, int samples);

    /** Delays channels below min (numChannels, 2) of the buffer in place. */
    void process (juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

    /** The delay applied now (while a crossfade runs, the one it fades to). */
    int getDelaySamples () const noexcept { return currentDelay.load (std::memory_order_relaxed); }
    int getRequestedDelaySamples () const noexcept { return requestedDelay.load (std::memory_order_relaxed); }
    int getMaxDelaySamples () const noexcept { return maxDelay.load (std::memory_order_relaxed); }
    int getWritePosition () const noexcept { return writePos; }
    bool isCrossfading () const noexcept { return fadePosition < fadeLength; }

    /** Frees the ring (teardown). */
    void release ();

private:
    void switchIfRequested () noexcept;

    /** count samples into / out of the ring from cell at on, wrapping at its end. */
    void writeRun (float* line, int at, const float* from, int count) const noexcept;
    void readRun (const float* line, int at, float* to, int count) const noexcept;

    juce::AudioBuffer<float> ring{kMaxChannels, 1};
    int ringLength = 1;
    int writePos = 0;
    std::atomic<int> maxDelay{0};
    std::atomic<int> requestedDelay{0};
    std::atomic<int> currentDelay{0};
    int previousDelay = 0;
    int fadeLength = 1;
    int fadePosition = 1; // == fadeLength: no crossfade running
    bool hasRun = false;  // a block has passed since prepare
};
