/*
 * Gives the compressor tests a reference that works in place, one sample at a time. Each sample
 * passes through the detector, the static curve and the attack or release smoothing before its
 * gain is applied; meanSquare and gr carry over between calls.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace send_test
{
/** A sample-by-sample transcription of the compressor's rules, kept simple on purpose: the
    product code splits the work into passes and must stay within float rounding of this. */
struct CompressorModel
{
    double rate = 44100.0;
    float meanSquare = 0.0f, gr = 0.0f;

    static float coeff (float t, double sr) { return (float) (1.0 - std::exp (-1.0 / ((double) t * sr))); }

    void process (juce::AudioBuffer<float>& b, float amount, bool limit, float makeupDb)
    {
        // Amount 40 gives -0.4 * 47 - 3 = -21.8 dB.
        const float threshold = (-0.01f * amount) * 47.0f + (-3.0f);
        const float ratio = limit ? 10.0f : 2.618f;
        const float makeup = makeupDb > -100.0f ? std::pow (10.0f, makeupDb * 0.05f) : 0.0f;
        const float det = coeff (0.03f, rate), att = coeff (0.01f, rate);
        const float relF = coeff (0.1f, rate), relS = coeff (0.4f, rate);
        const int C = b.getNumChannels ();
        for (int i = 0; i < b.getNumSamples (); ++i)
        {
            float sum = 0.0f;
            for (int ch = 0; ch < C; ++ch)
                sum += b.getSample (ch, i);
            // Detection uses the mean of the channels, so opposite phases cancel.
            const float x = sum / (float) C;
            meanSquare = meanSquare + det * (x * x - meanSquare);
            const float rms = std::sqrt (meanSquare + 0.000000000001f) + 0.000000001f;
            const float level = rms > 0.0f ? std::max (20.0f * std::log10 (rms), -100.0f) : -100.0f;
            const float over = level - threshold;
            const float s = 1.0f - 1.0f / ratio;
            float t = 0.0f;
            if (over > 4.0f)
                t = over * s;
            else if (over > -4.0f)
                t = s * (over + 4.0f) * (over + 4.0f) / 16.0f;
            float c = att;
            // Release slows with distance: 3 dB above the target blends halfway, 6 dB or more is
            // fully slow.
            if (!(t > gr))
                c = relF + (relS - relF) * juce::jlimit (0.0f, 1.0f, (gr - t) / 6.0f);
            gr = gr + (t - gr) * c;
            float gain = gr < 100.0f ? std::pow (10.0f, -0.05f * gr) : 0.0f;
            gain *= makeup;
            for (int ch = 0; ch < C; ++ch)
                b.setSample (ch, i, b.getSample (ch, i) * gain);
        }
    }
};
} // namespace send_test
