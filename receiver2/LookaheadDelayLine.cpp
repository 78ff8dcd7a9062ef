/*
 * Delays up to two channels in place through a ring one sample longer than the delay. Until
 * prepare has set a delay above 0, process leaves the audio unchanged.
 */
#include "LookaheadDelayLine.h"

void LookaheadDelayLine::prepare (int newDelaySamples)
{
    delaySamples = std::max (0, newDelaySamples);
    // A ring that already has the right size is kept and only cleared, which saves an allocation.
    if (delayBuffer.getNumChannels() != kMaxChannels || delayBuffer.getNumSamples() != delaySamples + 1)
        delayBuffer.setSize (kMaxChannels, delaySamples + 1);
    delayBuffer.clear();
    delayWritePos = 0;
}

void LookaheadDelayLine::process (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const int length = delaySamples + 1;
    if (delaySamples <= 0 || delayBuffer.getNumSamples() != length)
        return;

    const int n = buffer.getNumSamples();
    const int channels = std::min ({numChannels, buffer.getNumChannels(), kMaxChannels});

    for (int ch = 0; ch < channels; ++ch)
    {
        float* data = buffer.getWritePointer (ch);
        float* ring = delayBuffer.getWritePointer (ch);
        // Each channel starts from the same stored index, which moves on only after the last
        // channel.
        int write = delayWritePos;
        // The oldest sample sits one place after the write index: (write - L) mod (L + 1).
        int read = write + 1 == length ? 0 : write + 1;

        for (int i = 0; i < n; ++i)
        {
            // With a delay of 2 the ring has 3 slots: writing 0, 1, 2 reads 1, 2, 0, so the first
            // sample comes out on the third step.
            ring[write] = data[i];
            data[i] = ring[read];
            write = write + 1 == length ? 0 : write + 1;
            read = read + 1 == length ? 0 : read + 1;
        }
    }

    delayWritePos = (int) (((std::int64_t) delayWritePos + n) % length);
}

void LookaheadDelayLine::release()
{
    delayBuffer.setSize (0, 0);
    delaySamples = 0;
    delayWritePos = 0;
}
