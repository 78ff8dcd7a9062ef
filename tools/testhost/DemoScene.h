#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** The test scene, made here rather than recorded: a voice-over with speech bursts and
    pauses (for the Send) and a steady music bed (for the Receiver), stereo, 48 kHz.

    Inside a burst the syllable envelope never falls silent, so every block of a burst
    lies above the Receiver's default threshold; between bursts only a faint room noise
    remains, far below it. The same seed always gives the same samples.
*/
class DemoScene
{
public:
    struct Burst
    {
        double startSeconds;
        double endSeconds;
    };

    static constexpr double kSampleRate = 48000.0;

    /** Eight seconds: voice from 1.0 to 3.0 s and from 5.0 to 6.0 s. */
    static DemoScene standard ();

    DemoScene (double lengthSeconds, std::vector<Burst> bursts);

    const juce::AudioBuffer<float>& voice () const noexcept { return voiceBuffer; }
    const juce::AudioBuffer<float>& music () const noexcept { return musicBuffer; }
    const std::vector<Burst>& bursts () const noexcept { return voiceBursts; }
    int numSamples () const noexcept { return musicBuffer.getNumSamples (); }
    double lengthSeconds () const noexcept { return numSamples () / kSampleRate; }

private:
    void synthesiseVoice ();
    void synthesiseMusic ();

    std::vector<Burst> voiceBursts;
    juce::AudioBuffer<float> voiceBuffer, musicBuffer;
};
