#pragma once

#include "TypedValueText.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** A float parameter whose text-to-value conversion is the plug-ins' one rule for typed
    values (TypedValueText) in the parameter's unit. A host's text field uses it, and so does
    every editor box attached to the parameter.

    A number is clamped to the range ("inf" and "1e999" to its end); text that is no number
    ("nan", "abc", "", "12 34") gives back the value the parameter holds, so setting what it
    gives changes nothing. No text gives a value that is not finite.

    [any thread] as JUCE's parameters. */
class TypedFloatParameter : public juce::AudioParameterFloat
{
public:
    TypedFloatParameter (const juce::ParameterID& id, const juce::String& parameterName,
                         juce::NormalisableRange<float> valueRange, float defaultValue,
                         TypedValueText::Unit unit,
                         const juce::AudioParameterFloatAttributes& attributes = {});

    TypedValueText::Unit getUnit () const noexcept { return unit; }

    /** The real value that text sets: the number clamped to the range and snapped to its
        steps, or the value held now when the text is no number. */
    float valueForText (const juce::String& text) const;

private:
    float getValueForText (const juce::String& text) const override;

    const TypedValueText::Unit unit;
};
