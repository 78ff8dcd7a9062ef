#pragma once

#include "QuorrinSendAudioProcessor.h"

/** Send II's parameters: "bus" and "gate", then the channel strip's fifteen, seventeen in the
    order hosts list them. Their IDs never change: presets, the saved state and the editor
    refer to them. [message thread] */
struct SendIIParameters
{
    static constexpr const char* compEnabled = "compEnabled";
    static constexpr const char* eqEnabled = "eqEnabled";
    static constexpr const char* compressorFirst = "compressorFirst";
    static constexpr const char* preProcess = "preProcess";
    static constexpr const char* sendBypass = "sendBypass";
    static constexpr const char* compThreshold = "compThreshold";
    static constexpr const char* compMakeup = "compMakeup";
    static constexpr const char* compLimit = "compLimit";
    static constexpr const char* lowShelfFreq = "lowShelfFreq";
    static constexpr const char* lowShelfGain = "lowShelfGain";
    static constexpr const char* peakFreq = "peakFreq";
    static constexpr const char* peakGain = "peakGain";
    static constexpr const char* peakQ = "peakQ";
    static constexpr const char* highShelfFreq = "highShelfFreq";
    static constexpr const char* highShelfGain = "highShelfGain";

    static constexpr int kNumParameters = 17;

    /** Adds the seventeen to the layout. */
    static SendEdition::ParameterGroups create (juce::AudioProcessorValueTreeState::ParameterLayout& layout);
};
