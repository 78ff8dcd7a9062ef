/*
 * Builds a complete parameter layout in a single call. The helpers turn a row of numbers into an
 * owned parameter object, idOf gives the IDs their shared version, and createLayout passes the
 * objects to the layout, which takes ownership.
 */
#include "SendParameters.h"

namespace
{
juce::ParameterID idOf (const char* id)
{
    return {id, 1};
}

std::unique_ptr<juce::AudioParameterFloat> floatParam (const char* id, const char* name, float start,
                                                       float end, float interval, float skew,
                                                       float defaultValue)
{
    // A skew below 1 gives the low end more travel: for 20 to 500 with skew 0.4, the half-way
    // position is 20 + 480 x 0.5^2.5, about 105. The gate's 1.2 does the opposite, with half-way
    // near -26 instead of -30.
    return std::make_unique<juce::AudioParameterFloat> (
        idOf (id), name, juce::NormalisableRange<float> (start, end, interval, skew), defaultValue);
}

std::unique_ptr<juce::AudioParameterBool> boolParam (const char* id, const char* name, bool defaultValue)
{
    return std::make_unique<juce::AudioParameterBool> (idOf (id), name, defaultValue);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout SendParameters::createLayout ()
{
    juce::StringArray busChoices;
    // Labels count from 1 while the choice index counts from 0, so the default index 0 below
    // selects the label ending in 1.
    for (int i = 1; i <= kNumBuses; ++i)
        busChoices.add ("Send  " + juce::String (i));

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The argument order is the host order, so a new parameter belongs at the end.
    layout.add (std::make_unique<juce::AudioParameterChoice> (idOf (bus), "Send ", busChoices, 0),
                floatParam (gate, "Gate", -60.0f, 0.0f, 1.0f, 1.2f, -60.0f),
                boolParam (compEnabled, "Compressor", false), boolParam (eqEnabled, "Equalizer", false),
                boolParam (compressorFirst, "Compressor First", true),
                boolParam (preProcess, "Pre-Process", false), boolParam (sendBypass, "Send Bypass", false),
                floatParam (compThreshold, "Threshold", 0.0f, 100.0f, 0.25f, 1.0f, 40.0f),
                floatParam (compMakeup, "Makeup Gain", -18.0f, 18.0f, 0.1f, 1.0f, 0.0f),
                boolParam (compLimit, "Limit", false),
                floatParam (lowShelfFreq, "Low Shelf Freq", 20.0f, 500.0f, 0.1f, 0.4f, 100.0f),
                floatParam (lowShelfGain, "Low Shelf Gain", -18.0f, 18.0f, 0.1f, 1.0f, 0.0f),
                floatParam (peakFreq, "Peak Freq", 200.0f, 8000.0f, 1.0f, 0.3f, 1000.0f),
                floatParam (peakGain, "Peak Gain", -18.0f, 18.0f, 0.1f, 1.0f, 0.0f),
                floatParam (peakQ, "Peak Bandwidth", 0.1f, 10.0f, 0.01f, 0.5f, 0.7f),
                floatParam (highShelfFreq, "High Shelf Freq", 1000.0f, 20000.0f, 1.0f, 0.3f, 8000.0f),
                floatParam (highShelfGain, "High Shelf Gain", -18.0f, 18.0f, 0.1f, 1.0f, 0.0f));
    return layout;
}
