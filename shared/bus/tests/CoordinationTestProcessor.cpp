/*
 * Gives the coordination tests a real JUCE parameter tree and access to it in real units. JUCE
 * stores parameter values normalised to 0..1, so realValue and setRealValue look a parameter up
 * through parameter () and convert with its own range. Writes notify the host, which is how
 * hostEvents comes to count them.
 */
#include "CoordinationTestProcessor.h"

CoordinationTestProcessor::CoordinationTestProcessor ()
    : apvts (*this, nullptr, "Parameters", createLayout ())
{
    addListener (&hostEvents);
}

CoordinationTestProcessor::~CoordinationTestProcessor ()
{
    // hostEvents is a member and is destroyed before the base class, so it must leave the listener
    // list here.
    removeListener (&hostEvents);
}

juce::AudioProcessorValueTreeState::ParameterLayout CoordinationTestProcessor::createLayout ()
{
    using namespace juce;
    const StringArray numbers{"1", "2", "3", "4"};
    auto floatParam = [] (const char* id, NormalisableRange<float> range, float initial) {
        return std::make_unique<AudioParameterFloat> (ParameterID{id, 1}, id, range, initial);
    };

    AudioProcessorValueTreeState::ParameterLayout layout;
    // A choice's real value is its index: 3 in "lookahead" selects "200". The 0.3 skew on
    // carve_freq gives low frequencies more travel, so position 0.5 is about 2000, not 10010.
    layout.add (
        std::make_unique<AudioParameterChoice> (ParameterID{"receiver", 1}, "Receiver", numbers, 0),
        std::make_unique<AudioParameterChoice> (ParameterID{"bus", 1}, "Bus", numbers, 0),
        std::make_unique<AudioParameterBool> (ParameterID{"sync_enabled", 1}, "Sync", false),
        std::make_unique<AudioParameterBool> (ParameterID{"bypass", 1}, "Bypass", false),
        std::make_unique<AudioParameterChoice> (ParameterID{"meter_source", 1}, "Meter",
                                                StringArray{"Voice", "Music"}, 0),
        floatParam ("attack", {0.0f, 1000.0f}, 10.0f), floatParam ("release", {0.0f, 1000.0f}, 300.0f),
        floatParam ("amount", {0.0f, 40.0f}, 12.0f), floatParam ("threshold", {-60.0f, 0.0f}, -30.0f),
        std::make_unique<AudioParameterBool> (ParameterID{"eq_carve", 1}, "Carve", false),
        floatParam ("carve_freq", {20.0f, 20000.0f, 0.0f, 0.3f}, 1000.0f),
        floatParam ("carve_depth", {0.0f, 24.0f}, 6.0f), floatParam ("carve_width", {0.1f, 10.0f}, 1.0f),
        std::make_unique<AudioParameterChoice> (ParameterID{"lookahead", 1}, "Lookahead",
                                                StringArray{"0", "50", "100", "200", "500", "1000"}, 0));
    return layout;
}

juce::RangedAudioParameter& CoordinationTestProcessor::parameter (const juce::String& id)
{
    // The id must be one from createLayout, as the result is dereferenced.
    auto* p = apvts.getParameter (id);
    jassert (p != nullptr);
    return *p;
}

float CoordinationTestProcessor::realValue (const juce::String& id)
{
    auto& p = parameter (id);
    return p.convertFrom0to1 (p.getValue ());
}

void CoordinationTestProcessor::setRealValue (const juce::String& id, float value)
{
    auto& p = parameter (id);
    // For "attack", 500 becomes 0.5 here.
    p.setValueNotifyingHost (p.convertTo0to1 (value));
}
