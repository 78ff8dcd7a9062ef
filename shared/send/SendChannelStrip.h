#pragma once

#include "SendCompressor.h"

#include <gin/EQ.h>

/** The Send II channel strip: the compressor and the three-band equaliser (low shelf, peak,
    high shelf), each switchable, in either order.

    [prepareToPlay thread] prepare (allocates the filters' channel state);
    [audio thread] run.
*/
class SendChannelStrip
{
public:
    static constexpr float kShelfQ = 0.71f;

    /** The parameter values of one block. */
    struct Settings
    {
        bool compEnabled = false, eqEnabled = false, compressorFirst = true;
        SendCompressor::Settings compressor;
        float lowShelfFreq = 100.0f, lowShelfGain = 0.0f;
        float peakFreq = 1000.0f, peakGain = 0.0f, peakQ = 0.7f;
        float highShelfFreq = 8000.0f, highShelfGain = 0.0f;
    };

    SendChannelStrip ();

    /** New rate; clears the compressor and the filters; the filters get numChannels (at least 1). */
    void prepare (double sampleRate, int numChannels);

    /** runChannelStrip: the enabled stages in the chosen order; nothing when both are off. */
    void run (juce::AudioBuffer<float>& buffer, const Settings& settings) noexcept;

    /** Sets the three bands from the settings and filters the buffer in place. */
    void runEq (juce::AudioBuffer<float>& buffer, const Settings& settings) noexcept;

    /** The compressor's current reduction in dB (kept while it is switched off). */
    float getGainReductionDb () const noexcept { return compressor.compGainReductionDb; }

    SendCompressor compressor;
    gin::EQ eq;

    /** 10^(dB/20) in single precision above -100 dB, 0 otherwise. */
    static float linearGain (float db) noexcept;
};
