/*
 * Passes each call on to a bank of filters; processing sends one buffer through them in order and
 * skips those of type none.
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
    for (auto& f : filters)
        if (f.getType () != Filter::none)
            f.process (buffer);
}
} // namespace gin
