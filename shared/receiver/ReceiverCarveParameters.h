#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The parameters of the carve and of the meter that shows it, which only an edition with
    the carve has (Receiver II, which creates them with its layout after the eight both
    editions have). The engine holds them as optional: absent, it neither carves nor listens.

    [any thread] read; the processor owns the parameters. */
struct ReceiverCarveParameters
{
    juce::AudioParameterBool& eqCarve;
    juce::AudioParameterBool& meterSource;
    juce::AudioParameterFloat& frequency;
    juce::AudioParameterFloat& depth;
    juce::AudioParameterFloat& width;
};
