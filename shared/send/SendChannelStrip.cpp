/*
 * Filters and compresses a block in place, with settings passed in on every call. prepare has to
 * give both stages the rate first. run then picks the stages and their order, and runEq loads the
 * band values before filtering, so a changed setting takes effect at a block boundary.
 */
#include "SendChannelStrip.h"

#include <cmath>

SendChannelStrip::SendChannelStrip ()
{
    eq.getFilter (0).setType (gin::Filter::lowshelf);
    eq.getFilter (1).setType (gin::Filter::peak);
    eq.getFilter (2).setType (gin::Filter::highshelf);
}

float SendChannelStrip::linearGain (float db) noexcept
{
    // -6 dB gives 10^-0.3, about 0.501; -100 dB and below give exactly 0.
    return db > -100.0f ? std::pow (10.0f, db * 0.05f) : 0.0f;
}

void SendChannelStrip::prepare (double sampleRate, int numChannels)
{
    compressor.prepare (sampleRate);
    for (int i = 0; i < eq.getNumFilters (); ++i)
    {
        auto& f = eq.getFilter (i);
        f.setSampleRate (sampleRate);
        f.setNumChannels (std::max (1, numChannels));
        f.reset ();
    }
}

void SendChannelStrip::runEq (juce::AudioBuffer<float>& buffer, const Settings& s) noexcept
{
    eq.getFilter (0).setType (gin::Filter::lowshelf);
    // The settings hold gains in dB but are passed on as linear factors, so a flat band gets 1.
    eq.getFilter (0).setParams (s.lowShelfFreq, kShelfQ, linearGain (s.lowShelfGain));
    eq.getFilter (1).setType (gin::Filter::peak);
    eq.getFilter (1).setParams (s.peakFreq, s.peakQ, linearGain (s.peakGain));
    eq.getFilter (2).setType (gin::Filter::highshelf);
    eq.getFilter (2).setParams (s.highShelfFreq, kShelfQ, linearGain (s.highShelfGain));
    eq.process (buffer);
}

void SendChannelStrip::run (juce::AudioBuffer<float>& buffer, const Settings& s) noexcept
{
    if (s.compEnabled && s.eqEnabled)
    {
        // Compressing first keeps EQ boosts out of the detector; in the other order they can
        // trigger more reduction.
        if (s.compressorFirst)
        {
            compressor.process (buffer, s.compressor);
            runEq (buffer, s);
        }
        else
        {
            runEq (buffer, s);
            compressor.process (buffer, s.compressor);
        }
    }
    else if (s.compEnabled)
    {
        compressor.process (buffer, s.compressor);
    }
    else if (s.eqEnabled)
    {
        runEq (buffer, s);
    }
}
