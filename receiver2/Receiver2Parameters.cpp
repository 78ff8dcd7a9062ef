/*
 * Builds the parameter layout of this edition: the shared parameters go in first, then five of its
 * own, and references to them come back in two groups. The small factories fix each parameter's
 * range, default, skew and displayed text, so a change to the carve's controls starts there.
 */
#include "Receiver2Parameters.h"

#include "CarveFrequencyRange.h"
#include "LayoutParameter.h"
#include "TypedFloatParameter.h"

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
using P = Receiver2Parameters;
using Unit = TypedValueText::Unit;

std::unique_ptr<juce::AudioParameterBool> carveSwitch (const char* id, const char* name)
{
    // Both switches start off.
    return std::make_unique<juce::AudioParameterBool> (ReceiverParameters::idOf (id), name, false);
}

std::unique_ptr<TypedFloatParameter> frequencyParameter ()
{
    // Range, default and text all come from CarveFrequencyRange, so what is shown follows the
    // range.
    return std::make_unique<TypedFloatParameter> (
        ReceiverParameters::idOf (P::carveFreq), "Carve Frequency", CarveFrequencyRange::makeRange (),
        CarveFrequencyRange::kDefault, Unit::hertz,
        juce::AudioParameterFloatAttributes ().withStringFromValueFunction (
            [] (float value, int maximumLength)
            { return CarveFrequencyRange::valueToText (value, maximumLength); }));
}

std::unique_ptr<TypedFloatParameter> depthParameter ()
{
    // A value sits at (value / 36) to the power of the skew: (12 / 36)^0.631 is 0.5, so the
    // default of 12 dB lies at mid-travel.
    return std::make_unique<TypedFloatParameter> (
        ReceiverParameters::idOf (P::carveDepth), "Carve Depth",
        juce::NormalisableRange<float> (0.0f, 36.0f, 0.1f, P::kCarveDepthSkew), 12.0f, Unit::decibels,
        juce::AudioParameterFloatAttributes ().withStringFromValueFunction (
            [] (float value, int) { return juce::String (value, 1) + " dB"; }));
}

std::unique_ptr<TypedFloatParameter> widthParameter ()
{
    // 1.0 sits at ((1.0 - 0.3) / 4.7)^0.364 = 0.5; the default of 0.7 lies lower, near 0.41. Two
    // decimals match the step of 0.01.
    return std::make_unique<TypedFloatParameter> (
        ReceiverParameters::idOf (P::carveWidth), "Carve Width",
        juce::NormalisableRange<float> (0.3f, 5.0f, 0.01f, P::kCarveWidthSkew), 0.7f, Unit::none,
        juce::AudioParameterFloatAttributes ().withStringFromValueFunction (
            [] (float value, int) { return juce::String (value, 2); }));
}
} // namespace

ReceiverEdition::ParameterGroups Receiver2Parameters::create (Layout& layout)
{
    // One statement per parameter, in the order hosts list them.
    ReceiverParameters common (layout, "Recv  ");
    // The factory's pointer is moved into the call; the reference that comes back is what the
    // returned group is built from.
    auto& eqCarveSwitch = LayoutParameter::add (layout, carveSwitch (eqCarve, "EQ Carve"));
    auto& meterSourceSwitch = LayoutParameter::add (layout, carveSwitch (meterSource, "Meter Source"));
    auto& frequency = LayoutParameter::add (layout, frequencyParameter ());
    auto& depth = LayoutParameter::add (layout, depthParameter ());
    auto& width = LayoutParameter::add (layout, widthParameter ());
    return {common, ReceiverCarveParameters{eqCarveSwitch, meterSourceSwitch, frequency, depth, width}};
}
