/*
 * Runs an impulse through HostedPlugin::process and returns the offset of the first output sample
 * above 0.5 in magnitude, so a quieter impulse goes unnoticed.
 */
#include "ImpulseProbe.h"

#include <cmath>

int ImpulseProbe::delayOf (HostedPlugin& plugin, int lengthSamples)
{
    const int block = plugin.maxBlockSize ();
    juce::AudioBuffer<float> buffer (2, block);
    for (int pos = 0; pos < lengthSamples; pos += block)
    {
        buffer.clear ();
        // With 64-sample blocks the impulse lands in the block at 64, at index 36.
        if (pos <= 100 && 100 < pos + block)
            buffer.setSample (0, 100 - pos, 1.0f);
        plugin.process (buffer, pos);
        for (int i = 0; i < block; ++i)
            if (std::abs (buffer.getSample (0, i)) > 0.5f)
                return pos + i - 100;
    }
    return -1;
}
