/*
 * Turns typed text into a real value through TypedValueText::number, clamped and snapped to the
 * range, and hands the host the same value normalised to 0 to 1.
 */
#include "TypedFloatParameter.h"

TypedFloatParameter::TypedFloatParameter (const juce::ParameterID& id, const juce::String& parameterName,
                                          juce::NormalisableRange<float> valueRange, float defaultValue,
                                          TypedValueText::Unit u,
                                          const juce::AudioParameterFloatAttributes& attributes)
    : juce::AudioParameterFloat (id, parameterName, std::move (valueRange), defaultValue, attributes)
    , unit (u)
{
}

float TypedFloatParameter::valueForText (const juce::String& text) const
{
    const auto typed = TypedValueText::number (text, unit);
    if (!typed.has_value ())
        return get ();
    // Clamped here in double, before the narrowing to float could make a large number infinite.
    const auto clamped = juce::jlimit ((double) range.start, (double) range.end, *typed);
    // Clamp first, then snap: in a range of 0 to 100 with steps of 0.5, "12.3" gives 12.5 and
    // "1e999" gives 100.
    return range.snapToLegalValue ((float) clamped);
}

float TypedFloatParameter::getValueForText (const juce::String& text) const
{
    return convertTo0to1 (valueForText (text));
}
