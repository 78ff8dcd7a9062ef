/*
 * Builds one edition's parameters and hands back typed access to them. The common group goes into
 * the layout first, the channel strip's group follows, and create returns the two together as one
 * ParameterGroups. Hosts list parameters in the order they were added, so the sequence of these
 * calls matters as much as their arguments.
 */
#include "SendIIParameters.h"

#include "LayoutParameter.h"

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

/** The strip's own fifteen, after "bus" and "gate"; braced initialisation keeps the order
    hosts list them. */
SendChannelStripParameters addChannelStrip (Layout& layout)
{
    using P = SendIIParameters;
    using LayoutParameter::addBool;
    using LayoutParameter::addFloat;
    const auto id = &SendParameters::idOf;
    using Unit = TypedValueText::Unit;
    // The rows fill SendChannelStripParameters by position, and braces evaluate them from top to
    // bottom. Moving a row therefore changes both the host order and the member it lands in, and
    // two neighbouring bool rows can be swapped without a compile error.
    return SendChannelStripParameters{
        addBool (layout, id (P::compEnabled), "Compressor", false),
        addBool (layout, id (P::eqEnabled), "Equalizer", false),
        addBool (layout, id (P::compressorFirst), "Compressor First", true),
        addBool (layout, id (P::preProcess), "Pre-Process", false),
        addBool (layout, id (P::sendBypass), "Send Bypass", false),
        addFloat (layout, id (P::compThreshold), "Threshold", 0.0f, 100.0f, 0.25f, 1.0f, 40.0f, Unit::none),
        addFloat (layout, id (P::compMakeup), "Makeup Gain", -18.0f, 18.0f, 0.1f, 1.0f, 0.0f, Unit::decibels),
        addBool (layout, id (P::compLimit), "Limit", false),
        addFloat (layout, id (P::lowShelfFreq), "Low Shelf Freq", 20.0f, 500.0f, 0.1f, 0.4f, 100.0f,
                  Unit::hertz),
        addFloat (layout, id (P::lowShelfGain), "Low Shelf Gain", -18.0f, 18.0f, 0.1f, 1.0f, 0.0f,
                  Unit::decibels),
        addFloat (layout, id (P::peakFreq), "Peak Freq", 200.0f, 8000.0f, 1.0f, 0.3f, 1000.0f, Unit::hertz),
        addFloat (layout, id (P::peakGain), "Peak Gain", -18.0f, 18.0f, 0.1f, 1.0f, 0.0f, Unit::decibels),
        addFloat (layout, id (P::peakQ), "Peak Bandwidth", 0.1f, 10.0f, 0.01f, 0.5f, 0.7f, Unit::none),
        addFloat (layout, id (P::highShelfFreq), "High Shelf Freq", 1000.0f, 20000.0f, 1.0f, 0.3f, 8000.0f,
                  Unit::hertz),
        addFloat (layout, id (P::highShelfGain), "High Shelf Gain", -18.0f, 18.0f, 0.1f, 1.0f, 0.0f,
                  Unit::decibels)};
}
} // namespace

SendEdition::ParameterGroups SendIIParameters::create (Layout& layout)
{
    // A separate statement, so the common group is complete before addChannelStrip touches the
    // layout.
    SendParameters common (layout, "Send  ");
    return {common, addChannelStrip (layout)};
}
