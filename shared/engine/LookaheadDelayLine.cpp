#include "LookaheadDelayLine.h"

#include <cmath>

void LookaheadDelayLine::prepare (int maxDelaySamples, int delaySamples, int crossfadeSamples)
{
    const int room = std::max (0, maxDelaySamples);
    ringLength = room + 1;
    if (ring.getNumChannels () != kMaxChannels || ring.getNumSamples () != ringLength)
        ring.setSize (kMaxChannels, ringLength);
    ring.clear ();
    writePos = 0;

    const int delay = juce::jlimit (0, room, delaySamples);
    maxDelay.store (room, std::memory_order_relaxed);
    requestedDelay.store (delay, std::memory_order_relaxed);
    currentDelay.store (delay, std::memory_order_relaxed);
    previousDelay = delay;
    fadeLength = std::max (1, crossfadeSamples);
    fadePosition = fadeLength;
    hasRun = false;
}

int LookaheadDelayLine::crossfadeSamplesFor (double sampleRate) noexcept
{
    if (!(sampleRate > 0.0) || !std::isfinite (sampleRate))
        return 1;
    return (int) juce::jlimit (1.0, 1.0e6, std::round (sampleRate * kCrossfadeSeconds));
}

void LookaheadDelayLine::requestAsLatency (juce::AudioProcessor& processor, int samples)
{
    requestDelaySamples (samples);
    processor.setLatencySamples (samples);
}

void LookaheadDelayLine::requestDelaySamples (int samples) noexcept
{
    requestedDelay.store (juce::jlimit (0, maxDelay.load (std::memory_order_relaxed), samples),
                          std::memory_order_relaxed);
}

void LookaheadDelayLine::switchIfRequested () noexcept
{
    if (isCrossfading ())
        return;

    // The ring may have shrunk under a request made before the last prepare.
    const int wanted = juce::jlimit (0, ringLength - 1, requestedDelay.load (std::memory_order_relaxed));
    const int now = currentDelay.load (std::memory_order_relaxed);
    if (wanted == now)
        return;

    previousDelay = now;
    currentDelay.store (wanted, std::memory_order_relaxed);
    // Before the first block there is nothing to fade from: the host has only just started
    // (a state restored after preparing), and fading would let its first audio out early.
    fadePosition = hasRun ? 0 : fadeLength;
}

void LookaheadDelayLine::writeRun (float* line, int at, const float* from, int count) const noexcept
{
    const int first = std::min (count, ringLength - at);
    std::copy (from, from + first, line + at);
    std::copy (from + first, from + count, line);
}

void LookaheadDelayLine::readRun (const float* line, int at, float* to, int count) const noexcept
{
    const int first = std::min (count, ringLength - at);
    std::copy (line + at, line + at + first, to);
    std::copy (line, line + (count - first), to + first);
}

void LookaheadDelayLine::process (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    if (ring.getNumSamples () != ringLength)
        return; // released

    switchIfRequested ();

    const int n = buffer.getNumSamples ();
    const int channels = std::min ({numChannels, buffer.getNumChannels (), kMaxChannels});
    const int delay = currentDelay.load (std::memory_order_relaxed);
    const auto wrapBack = [this] (int index, int by) noexcept
    { return index - by < 0 ? index - by + ringLength : index - by; };
    const auto next = [this] (int index) noexcept { return index + 1 == ringLength ? 0 : index + 1; };

    for (int ch = 0; ch < channels; ++ch)
    {
        float* data = buffer.getWritePointer (ch);
        float* line = ring.getWritePointer (ch);
        int write = writePos;
        int read = wrapBack (write, delay);
        int readOld = wrapBack (write, previousDelay);
        int fade = fadePosition;

        // The sample is written before it is read, so a delay of 0 passes the input through.
        int i = 0;
        for (; i < n && fade < fadeLength; ++i)
        {
            line[write] = data[i];
            const float g = (float) (fade + 1) / (float) fadeLength;
            data[i] = line[read] * g + line[readOld] * (1.0f - g);
            ++fade;
            write = next (write);
            read = next (read);
            readOld = next (readOld);
        }

        // After the fade, runs of up to ringLength - delay samples: within such a run no write
        // lands on a cell the run still has to read, so writing the run and then reading it
        // gives the samples of the interleaved loop above.
        const int run = ringLength - delay;
        while (i < n)
        {
            const int k = std::min (n - i, run);
            writeRun (line, write, data + i, k);
            // Without a delay the run would read back just what it wrote.
            if (delay != 0)
                readRun (line, read, data + i, k);
            write = (write + k) % ringLength;
            read = (read + k) % ringLength;
            i += k;
        }
    }

    hasRun = true;
    // The channels share one position and one crossfade.
    writePos = (int) (((std::int64_t) writePos + n) % ringLength);
    fadePosition = (int) std::min<std::int64_t> (fadeLength, (std::int64_t) fadePosition + n);
}

void LookaheadDelayLine::release ()
{
    ring.setSize (0, 0);
    ringLength = 1;
    writePos = 0;
    maxDelay.store (0);
    requestedDelay.store (0);
    currentDelay.store (0);
    previousDelay = 0;
    fadePosition = fadeLength;
}
