#pragma once

#include "SendChannelStrip.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The channel strip's fifteen parameters, which only an edition with the strip has (Send II,
    which creates them with its layout after "bus" and "gate"). The engine holds them as
    optional: absent, it runs no strip.

    [any thread] read; the processor owns the parameters. */
struct SendChannelStripParameters
{
    juce::AudioParameterBool& compEnabled;
    juce::AudioParameterBool& eqEnabled;
    juce::AudioParameterBool& compressorFirst;
    juce::AudioParameterBool& preProcess;
    juce::AudioParameterBool& sendBypass;
    juce::AudioParameterFloat& compThreshold;
    juce::AudioParameterFloat& compMakeup;
    juce::AudioParameterBool& compLimit;
    juce::AudioParameterFloat& lowShelfFreq;
    juce::AudioParameterFloat& lowShelfGain;
    juce::AudioParameterFloat& peakFreq;
    juce::AudioParameterFloat& peakGain;
    juce::AudioParameterFloat& peakQ;
    juce::AudioParameterFloat& highShelfFreq;
    juce::AudioParameterFloat& highShelfGain;

    /** [audio thread] The strip's settings for one block. */
    SendChannelStrip::Settings settings () const noexcept
    {
        SendChannelStrip::Settings s;
        s.compEnabled = compEnabled.get ();
        s.eqEnabled = eqEnabled.get ();
        s.compressorFirst = compressorFirst.get ();
        s.compressor.thresholdAmount = compThreshold.get ();
        s.compressor.limit = compLimit.get ();
        s.compressor.makeupDb = compMakeup.get ();
        s.lowShelfFreq = lowShelfFreq.get ();
        s.lowShelfGain = lowShelfGain.get ();
        s.peakFreq = peakFreq.get ();
        s.peakGain = peakGain.get ();
        s.peakQ = peakQ.get ();
        s.highShelfFreq = highShelfFreq.get ();
        s.highShelfGain = highShelfGain.get ();
        return s;
    }
};
