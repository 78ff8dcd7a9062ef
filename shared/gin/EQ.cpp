/*
 * Passes settings and resets on to every filter, and runs those that are switched on as one
 * in-place cascade.
 */
#include "EQ.h"

namespace gin
{
void EQ::setSampleRate (double sampleRate) noexcept
{
    for (auto& f : filters)
        f.setSampleRate (sampleRate);
}

void EQ::setNumChannels (int numChannels)
{
    for (auto& f : filters)
        f.setNumChannels (numChannels);
}

void EQ::reset () noexcept
{
    for (auto& f : filters)
        f.reset ();
}

void EQ::process (juce::AudioBuffer<float>& buffer) noexcept
{
    // Packed without gaps in index order; each filter is added at most once, so kNumFilters slots
    // suffice.
    Filter* active[kNumFilters];
    int numActive = 0;
    for (auto& f : filters)
        if (f.getType () != Filter::none)
            active[numActive++] = &f;

    Filter::processCascade (active, numActive, buffer);
}
} // namespace gin
