#pragma once

#include "TypedFloatParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Adds a parameter to a layout and hands back a reference to it. The processor the layout
    is given to owns the parameter from then on, so the reference lives as long as the
    processor and is never null: a group of such references, filled while the layout is
    built, replaces looking parameters up by ID. [message thread] */
namespace LayoutParameter
{
template <typename Parameter>
Parameter& add (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                std::unique_ptr<Parameter> parameter)
{
    auto& added = *parameter;
    layout.add (std::move (parameter));
    return added;
}

/** A float parameter over start..end, with the given step and skew, that reads typed text
    in its unit. */
inline juce::AudioParameterFloat& addFloat (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                                            const juce::ParameterID& id, const char* name, float start,
                                            float end, float interval, float skew, float defaultValue,
                                            TypedValueText::Unit unit)
{
    return add (layout, std::make_unique<TypedFloatParameter> (
                            id, name, juce::NormalisableRange<float> (start, end, interval, skew),
                            defaultValue, unit));
}

inline juce::AudioParameterBool& addBool (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                                          const juce::ParameterID& id, const char* name, bool defaultValue)
{
    return add (layout, std::make_unique<juce::AudioParameterBool> (id, name, defaultValue));
}
} // namespace LayoutParameter
