#include "DemoScene.h"

#include <cmath>

namespace
{
constexpr double kTwoPi = 6.283185307179586;

double formantWeight (double frequency)
{
    // Two broad vowel formants over a small floor, enough to sound like a voice.
    const auto f1 = (frequency - 550.0) / 180.0;
    const auto f2 = (frequency - 1650.0) / 300.0;
    return std::exp (-f1 * f1) + 0.5 * std::exp (-f2 * f2) + 0.04;
}
} // namespace

DemoScene DemoScene::standard ()
{
    return DemoScene (8.0, {{1.0, 3.0}, {5.0, 6.0}});
}

DemoScene::DemoScene (double lengthSeconds, std::vector<Burst> bursts)
    : voiceBursts (std::move (bursts))
{
    const auto n = static_cast<int> (std::lround (lengthSeconds * kSampleRate));
    voiceBuffer.setSize (2, n);
    musicBuffer.setSize (2, n);
    synthesiseVoice ();
    synthesiseMusic ();
}

void DemoScene::synthesiseVoice ()
{
    voiceBuffer.clear ();
    juce::Random noise (1234);
    const int n = voiceBuffer.getNumSamples ();
    auto* left = voiceBuffer.getWritePointer (0);

    for (int i = 0; i < n; ++i)
        left[i] = (noise.nextFloat () * 2.0f - 1.0f) * 0.0004f; // room noise, about -70 dBFS

    for (const auto& burst : voiceBursts)
    {
        const auto first = juce::jlimit (0, n, static_cast<int> (burst.startSeconds * kSampleRate));
        const auto last = juce::jlimit (0, n, static_cast<int> (burst.endSeconds * kSampleRate));
        double phase = 0.0;

        for (int i = first; i < last; ++i)
        {
            const auto t = (i - first) / kSampleRate;
            const auto length = (last - first) / kSampleRate;

            // Intonation and syllables: pitch drifts around 130 Hz, loudness pulses about
            // four times a second but stays above a third of its peak.
            const auto f0 = 130.0 + 18.0 * std::sin (kTwoPi * 0.6 * t) + 6.0 * std::sin (kTwoPi * 4.3 * t);
            phase += kTwoPi * f0 / kSampleRate;

            double sample = 0.0;
            for (int h = 1; h <= 24; ++h)
                sample += formantWeight (f0 * h) * std::sin (phase * h) / std::sqrt (static_cast<double> (h));

            const auto syllable =
                0.62 + 0.38 * std::sin (kTwoPi * 4.1 * t + 0.8 * std::sin (kTwoPi * 0.9 * t));
            const auto edge = juce::jmin (1.0, t / 0.02, (length - t) / 0.02); // 20 ms fades
            const auto breath = (noise.nextFloat () * 2.0f - 1.0f) * 0.02;

            left[i] +=
                static_cast<float> ((0.16 * sample * syllable + breath * syllable) * juce::jmax (0.0, edge));
        }
    }

    // Speech peaks near -6 dBFS, as a levelled voice-over track would have them.
    const auto peak = voiceBuffer.getMagnitude (0, 0, n);
    if (peak > 0.0f)
        voiceBuffer.applyGain (0, 0, n, 0.5f / peak);

    voiceBuffer.copyFrom (1, 0, voiceBuffer, 0, 0, n);
}

void DemoScene::synthesiseMusic ()
{
    // A held A-minor chord over a bass note: steady, so every window has the same level.
    struct Partial
    {
        double frequency, left, right;
    };
    static constexpr Partial partials[] = {{110.0, 0.11, 0.10},  {220.0, 0.07, 0.08},  {261.63, 0.06, 0.07},
                                           {329.63, 0.07, 0.06}, {440.0, 0.035, 0.04}, {659.26, 0.02, 0.025}};
    const int n = musicBuffer.getNumSamples ();
    auto* left = musicBuffer.getWritePointer (0);
    auto* right = musicBuffer.getWritePointer (1);

    for (int i = 0; i < n; ++i)
    {
        const auto t = i / kSampleRate;
        double l = 0.0, r = 0.0;
        for (const auto& p : partials)
        {
            l += p.left * std::sin (kTwoPi * p.frequency * t);
            r += p.right * std::sin (kTwoPi * p.frequency * 1.001 * t + 0.5);
        }
        left[i] = static_cast<float> (l);
        right[i] = static_cast<float> (r);
    }
}
