#pragma once

#include "ReceiverEdition.h"

/** Receiver II's parameters: the eight both editions have, then its own five (the carve's
    switch, the meter's source and the carve's frequency, depth and width), thirteen in the
    order hosts list them. Their IDs never change: presets, the saved state, settings sync
    and the editor refer to them. [message thread] */
struct Receiver2Parameters
{
    static constexpr const char* eqCarve = "eq_carve";
    static constexpr const char* meterSource = "meter_source";
    static constexpr const char* carveFreq = "carve_freq";
    static constexpr const char* carveDepth = "carve_depth";
    static constexpr const char* carveWidth = "carve_width";

    static constexpr int kNumParameters = 13;

    /** Skews that put 12 dB in the middle of the depth range and 1.0 in the middle of the width range. */
    static constexpr float kCarveDepthSkew = 0.6309297680854797f;
    static constexpr float kCarveWidthSkew = 0.3640024960041046f;

    /** Adds the thirteen to the layout. */
    static ReceiverEdition::ParameterGroups
    create (juce::AudioProcessorValueTreeState::ParameterLayout& layout);
};
