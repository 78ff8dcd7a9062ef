#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The Send parameter IDs and layouts, in one place for the processor, the editors, the
    presets and the saved state. Every ID carries version 1. Both editions start with "bus"
    and "gate"; Send II adds the channel strip's fifteen.

    [any thread] createLayout (called while the processor is built).
*/
struct SendParameters
{
    static constexpr const char* bus = "bus";
    static constexpr const char* gate = "gate";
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
    static constexpr int kNumBuses = 4;
    static constexpr const char* kStateType = "Parameters";

    /** Send II's seventeen parameters in host order. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout ();
    /** The first edition's two: "bus" (items "Send 1".."Send 4") and "gate". */
    static juce::AudioProcessorValueTreeState::ParameterLayout createFirstEditionLayout ();
};
