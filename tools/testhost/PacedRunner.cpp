/*
 * Turns timeline positions into wall-clock due times and waits in the message loop until each
 * block is due. The block is then copied out of input, processed in place and copied to the same
 * position in output. Positions before the first processed block stay silent in output.
 */
#include "PacedRunner.h"

#include "MessagePump.h"

#include <cmath>

int PacedRunner::run (HostedPlugin& plugin, const juce::AudioBuffer<float>& input,
                      juce::AudioBuffer<float>& output, const Settings& s,
                      const std::function<void (std::int64_t)>& onBlock)
{
    const double rate = plugin.sampleRate ();
    const int total =
        juce::jmin (input.getNumSamples (), static_cast<int> (std::lround (s.stopSeconds * rate)));
    // At 48000 Hz with leadMs 100, position 48000 falls due 900 ms after epochMs.
    const auto msOf = [&] (std::int64_t position) { return s.epochMs - s.leadMs + position * 1000.0 / rate; };

    // Join on the block grid at the start or where the timeline stands now.
    const auto nowPosition = (juce::Time::currentTimeMillis () - (s.epochMs - s.leadMs)) * rate / 1000.0;
    const auto joinAt = std::max (s.startSeconds * rate, nowPosition);
    // Rounding up keeps a late joiner on the grid: with 512-sample blocks, 1000 becomes 1024.
    int first = static_cast<int> (std::ceil (joinAt / s.block)) * s.block;

    output.clear ();
    juce::AudioBuffer<float> block (2, s.block);

    for (int pos = first; pos < total; pos += s.block)
    {
        // Wait in the message loop; the wall clock here is milliseconds since 1970.
        for (;;)
        {
            const auto left = msOf (pos) - static_cast<double> (juce::Time::currentTimeMillis ());
            if (left <= 0.0)
                break;
            // Short waits let the clock be read again, so message handling that overruns is
            // accounted for.
            MessagePump::runFor (juce::jmin (5, static_cast<int> (std::ceil (left))));
        }

        const int n = juce::jmin (s.block, total - pos);
        // The last block may be shorter; the buffer shrinks without reallocating.
        block.setSize (2, n, false, false, true);
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, c, pos, n);

        plugin.process (block, pos);

        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, pos, block, c, 0, n);

        if (onBlock)
            onBlock (pos);
    }

    MessagePump::dispatchPending ();
    return first;
}
