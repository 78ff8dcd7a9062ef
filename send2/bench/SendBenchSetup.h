#pragma once

#include "QuorrinSendAudioProcessor.h"

#include <cmath>

/** The Send set up as its benchmark runs it, and the benchmark's input; shared with the test
    that keeps the Send's sound on that input unchanged. */
namespace send_bench
{
inline void setValue (QuorrinSendAudioProcessor& p, const char* id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

/** Compressor and three bands on, a gate, prepared at 48 kHz. */
inline void configure (QuorrinSendAudioProcessor& p, int blockSize, bool preProcess)
{
    setValue (p, "compEnabled", 1.0f);
    setValue (p, "eqEnabled", 1.0f);
    setValue (p, "preProcess", preProcess ? 1.0f : 0.0f);
    setValue (p, "compThreshold", 60.0f);
    setValue (p, "lowShelfGain", 3.0f);
    setValue (p, "peakGain", -4.0f);
    setValue (p, "highShelfGain", 2.0f);
    setValue (p, "gate", -50.0f);
    p.setRateAndBufferSizeDetails (48000.0, blockSize);
    p.prepareToPlay (48000.0, blockSize);
}

/** A second of voice-like stereo input: noise under a 3 Hz envelope. */
inline juce::AudioBuffer<float> voiceLikeSecond ()
{
    juce::AudioBuffer<float> source (2, 48000);
    juce::Random random (1);
    for (int i = 0; i < 48000; ++i)
    {
        const float envelope =
            0.5f + 0.45f * std::sin (2.0f * juce::MathConstants<float>::pi * 3.0f * i / 48000.0f);
        for (int ch = 0; ch < 2; ++ch)
            source.setSample (ch, i,
                              envelope * (random.nextFloat () * 2.0f - 1.0f) * (ch == 0 ? 1.0f : 0.8f));
    }
    return source;
}
} // namespace send_bench
