#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The Send II parameter IDs and layout, in one place for the processor, the editor, the
    presets and the saved state. Every ID carries version 1.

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

    /** The seventeen parameters in host order. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout ();
};
