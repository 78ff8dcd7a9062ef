/*
 * Builds the parameter layout in the order of the add calls. addShared appends the eight common
 * parameters, and create calls it first and then adds five of its own, so the common ones take
 * positions 0 to 7 and the carve and meter ones 8 to 12. A parameter inserted earlier would shift
 * the position of those after it.
 */
#include "ReceiverParameterLayout.h"

#include "CarveFrequencyRange.h"
#include "ReceiverParameterIDs.h"

namespace
{
juce::ParameterID pid (const char* id)
{
    return juce::ParameterID {id, ReceiverParameterIDs::kVersionHint};
}

// A skew below 1 gives the low end more of the travel. With 0.5, the middle of the attack range is
// 5 + 995 * 0.25 = 253.75 ms, before snapping to the 1 ms step.
std::unique_ptr<juce::AudioParameterFloat> plainFloat (const char* id, const char* name, float start,
                                                       float end, float interval, float skew,
                                                       float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat> (
        pid (id), name, juce::NormalisableRange<float> (start, end, interval, skew), defaultValue);
}
} // namespace

void ReceiverParameterLayout::addShared (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                                         const juce::StringArray& receiverItems)
{
    namespace ids = ReceiverParameterIDs;
    layout.add (std::make_unique<juce::AudioParameterChoice> (pid (ids::receiver), "Receive ", receiverItems, 0));
    layout.add (
        std::make_unique<juce::AudioParameterBool> (pid (ids::syncEnabled), "Sync Parameters", false));
    layout.add (plainFloat (ids::attack, "Attack", 5.0f, 1000.0f, 1.0f, 0.5f, 70.0f));
    layout.add (plainFloat (ids::release, "Release", 50.0f, 2000.0f, 1.0f, 0.5f, 400.0f));
    layout.add (plainFloat (ids::amount, "Amount", 0.0f, 40.0f, 0.1f, 0.5f, 15.0f));
    // The skew of 1.2 works the other way: half travel is about -22 dB, not -25.
    layout.add (plainFloat (ids::threshold, "Threshold", -50.0f, 0.0f, 1.0f, 1.2f, -35.0f));
    layout.add (std::make_unique<juce::AudioParameterBool> (pid (ids::bypass), "Bypass", false));
    // The choice is stored as an index, so the order here must match the items of the editors'
    // lookahead box.
    layout.add (std::make_unique<juce::AudioParameterChoice> (
        pid (ids::lookahead), "Lookahead",
        juce::StringArray {"OFF", "50 ms", "100 ms", "200 ms", "500 ms", "1000 ms"}, 0));
}

juce::AudioProcessorValueTreeState::ParameterLayout ReceiverParameterLayout::create()
{
    namespace ids = ReceiverParameterIDs;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    addShared (layout, {"Recv  1", "Recv  2", "Recv  3", "Recv  4"});
    layout.add (std::make_unique<juce::AudioParameterBool> (pid (ids::eqCarve), "EQ Carve", false));
    layout.add (std::make_unique<juce::AudioParameterBool> (pid (ids::meterSource), "Meter Source", false));

    // Both text directions come from CarveFrequencyRange, along with the range and the default.
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        pid (ids::carveFreq), "Carve Frequency", CarveFrequencyRange::makeRange(),
        CarveFrequencyRange::kDefault,
        juce::AudioParameterFloatAttributes()
            .withStringFromValueFunction ([] (float value, int maximumLength)
                                          { return CarveFrequencyRange::valueToText (value, maximumLength); })
            .withValueFromStringFunction ([] (const juce::String& text)
                                          { return CarveFrequencyRange::textToValue (text); })));

    // Half travel gives 36 * 0.5^(1 / 0.6309) = 12 dB, so the default sits in the middle.
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        pid (ids::carveDepth), "Carve Depth",
        juce::NormalisableRange<float> (0.0f, 36.0f, 0.1f, kCarveDepthSkew), 12.0f,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction (
            [] (float value, int) { return juce::String (value, 1) + " dB"; })));

    // Half travel gives 0.3 + 4.7 * 0.149 = 1.0; the default of 0.7 lies a little below it, at
    // about 0.41.
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        pid (ids::carveWidth), "Carve Width",
        juce::NormalisableRange<float> (0.3f, 5.0f, 0.01f, kCarveWidthSkew), 0.7f,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction (
            [] (float value, int) { return juce::String (value, 2); })));

    return layout;
}
