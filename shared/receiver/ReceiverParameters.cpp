/*
 * Creates the eight common parameters inside the constructor's initialiser list. Each helper hands
 * a new parameter to the layout and returns a reference, which the matching member is bound to, so
 * creation and binding cannot drift apart. Moving a field in the struct therefore also moves its
 * parameter in the host's list.
 */
#include "ReceiverParameters.h"

#include "LayoutParameter.h"
#include "ReceiverParameterIDs.h"

namespace
{
namespace ids = ReceiverParameterIDs;
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
using LayoutParameter::addBool;
using LayoutParameter::addFloat;
using Unit = TypedValueText::Unit;

// Index 0 is the default of both choices: the first receiver item and "OFF".
juce::AudioParameterChoice& addChoice (Layout& layout, const char* id, const char* name,
                                       const juce::StringArray& items)
{
    return LayoutParameter::add (
        layout, std::make_unique<juce::AudioParameterChoice> (ReceiverParameters::idOf (id), name, items, 0));
}

// The digit follows the prefix directly, so the prefix has to bring its own spacing: "Recv  "
// gives "Recv  1" to "Recv  4".
juce::StringArray receiverItems (const juce::String& prefix)
{
    juce::StringArray items;
    for (int i = 1; i <= 4; ++i)
        items.add (prefix + juce::String (i));
    return items;
}
} // namespace

juce::ParameterID ReceiverParameters::idOf (const char* id)
{
    return juce::ParameterID{id, ReceiverParameterIDs::kVersionHint};
}

// Members are initialised in declaration order, which is the order hosts list them.
ReceiverParameters::ReceiverParameters (Layout& layout, const juce::String& itemPrefix)
    : receiver (addChoice (layout, ids::receiver, "Receive ", receiverItems (itemPrefix)))
    , syncEnabled (addBool (layout, idOf (ids::syncEnabled), "Sync Parameters", false))
    , attack (addFloat (layout, idOf (ids::attack), "Attack", 5.0f, 1000.0f, 1.0f, 0.5f, 70.0f,
                        Unit::milliseconds))
    , release (addFloat (layout, idOf (ids::release), "Release", 50.0f, 2000.0f, 1.0f, 0.5f, 400.0f,
                         Unit::milliseconds))
    , amount (addFloat (layout, idOf (ids::amount), "Amount", 0.0f, 40.0f, 0.1f, 0.5f, 15.0f, Unit::decibels))
    , threshold (addFloat (layout, idOf (ids::threshold), "Threshold", -50.0f, 0.0f, 1.0f, 1.2f, -35.0f,
                           Unit::decibels))
    , bypass (addBool (layout, idOf (ids::bypass), "Bypass", false))
    , lookahead (addChoice (layout, ids::lookahead, "Lookahead",
                            {"OFF", "50 ms", "100 ms", "200 ms", "500 ms", "1000 ms"}))
{
}
