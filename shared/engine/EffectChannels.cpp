/*
 * Refuses layouts whose main input and output differ or are neither mono nor stereo, and silences
 * outputs beyond the inputs.
 */
#include "EffectChannels.h"

#include <algorithm>

bool EffectChannels::isSupported (const juce::AudioProcessor::BusesLayout& layouts)
{
    const auto output = layouts.getMainOutputChannelSet ();
    if (output != juce::AudioChannelSet::mono () && output != juce::AudioChannelSet::stereo ())
        return false;
    return layouts.getMainInputChannelSet () == output;
}

void EffectChannels::clearOutputsWithoutInput (const juce::AudioProcessor& processor,
                                               juce::AudioBuffer<float>& buffer) noexcept
{
    // The buffer can be narrower than the processor's outputs, so the smaller count ends the loop.
    const int outputs = std::min (processor.getTotalNumOutputChannels (), buffer.getNumChannels ());
    for (int ch = processor.getTotalNumInputChannels (); ch < outputs; ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples ());
}
