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
    return std::make_unique<juce::AudioParameterFloat> (
        idOf (id), name, juce::NormalisableRange<float> (start, end, interval, skew), defaultValue);
}

std::unique_ptr<juce::AudioParameterBool> boolParam (const char* id, const char* name, bool defaultValue)
{
    return std::make_unique<juce::AudioParameterBool> (idOf (id), name, defaultValue);
}
/** "bus" with its four items: the prefix and the digit 1 to 4. The editions differ only in
    the prefix's blanks. */
std::unique_ptr<juce::AudioParameterChoice> busParam (const juce::String& itemPrefix)
{
    juce::StringArray busChoices;
    for (int i = 1; i <= SendParameters::kNumBuses; ++i)
        busChoices.add (itemPrefix + juce::String (i));
    return std::make_unique<juce::AudioParameterChoice> (idOf (SendParameters::bus), "Send ", busChoices, 0);
}

std::unique_ptr<juce::AudioParameterFloat> gateParam ()
{
    return floatParam (SendParameters::gate, "Gate", -60.0f, 0.0f, 1.0f, 1.2f, -60.0f);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout SendParameters::createFirstEditionLayout ()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (busParam ("Send "), gateParam ());
    return layout;
}

juce::AudioProcessorValueTreeState::ParameterLayout SendParameters::createLayout ()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (busParam ("Send  "), gateParam (), boolParam (compEnabled, "Compressor", false),
                boolParam (eqEnabled, "Equalizer", false),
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
