/*
 * Creates the two shared parameters and keeps the references the layout helpers return. The
 * members initialise in declaration order, bus before gate, which also fixes their order in the
 * layout.
 */
#include "SendParameters.h"

#include "LayoutParameter.h"
#include "SendParameterIDs.h"

namespace
{
juce::StringArray busItems (const juce::String& prefix)
{
    juce::StringArray items;
    // Counts from 1 for the label, so choice index 0 shows the prefix followed by 1.
    for (int i = 1; i <= SendParameters::kNumBuses; ++i)
        items.add (prefix + juce::String (i));
    return items;
}
} // namespace

juce::ParameterID SendParameters::idOf (const char* id)
{
    return {id, SendParameterIDs::kVersionHint};
}

SendParameters::SendParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                                const juce::String& itemPrefix)
    : bus (
          LayoutParameter::add (layout, std::make_unique<juce::AudioParameterChoice> (
                                            idOf (SendParameterIDs::bus), "Send ", busItems (itemPrefix), 0)))
    , gate (LayoutParameter::addFloat (layout, idOf (SendParameterIDs::gate), "Gate", -60.0f, 0.0f, 1.0f,
                                       1.2f, -60.0f, TypedValueText::Unit::decibels))
{
}
