// The Send's sound on the benchmark's signal (a second of noise under a 3 Hz envelope, the
// compressor well over its threshold and three bands on), held against models of its parts
// written from their rules alone: the compressor transcribed sample by sample, each band
// designed from its analogue prototype by the matched-Z rule, and the delay as a shift by the
// lookahead's samples.

#include "CompressorModel.h"
#include "MatchedZModel.h"
#include "SendBenchSetup.h"
#include "SendIIEdition.h"
#include "SendTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace send_test;

namespace
{
constexpr double kRate = 48000.0;

/** The scene's settings as the benchmark sets them (SendBenchSetup.h), the rest at their
    defaults; written out here so the models do not read them from the processor. */
constexpr float kThresholdAmount = 60.0f, kMakeupDb = 0.0f;
constexpr float kLowShelfHz = 100.0f, kLowShelfDb = 3.0f;
constexpr float kPeakHz = 1000.0f, kPeakQ = 0.7f, kPeakDb = -4.0f;
constexpr float kHighShelfHz = 8000.0f, kHighShelfDb = 2.0f;
constexpr float kShelfQ = 0.71f;

/** The three bands by the model, in band order, each channel with a state of its own. */
void equaliseByModel (std::vector<std::vector<double>>& channels)
{
    const auto lin = [] (float db) { return std::pow (10.0f, db * 0.05f); };
    for (auto& x : channels)
    {
        matched_z::Section bands[] = {
            {gin::Filter::lowshelf, kRate, kLowShelfHz, kShelfQ, lin (kLowShelfDb)},
            {gin::Filter::peak, kRate, kPeakHz, kPeakQ, lin (kPeakDb)},
            {gin::Filter::highshelf, kRate, kHighShelfHz, kShelfQ, lin (kHighShelfDb)}};
        for (auto& band : bands)
            for (auto& sample : x)
                sample = band.process (sample);
    }
}

/** The scene's output by the models: the strip in its order on the input, delayed by
    delaySamples. "preProcess" does not enter: the strip keeps silence silent and its state at
    rest, so running it before the delay or on the delayed audio gives the same samples. */
std::vector<std::vector<double>> modelOutput (const juce::AudioBuffer<float>& input, bool compressorFirst,
                                              int delaySamples)
{
    juce::AudioBuffer<float> floats (input);
    std::vector<std::vector<double>> channels (2);
    const auto toDoubles = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            channels[(size_t) ch].assign (floats.getReadPointer (ch),
                                          floats.getReadPointer (ch) + floats.getNumSamples ());
    };
    const auto toFloats = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < floats.getNumSamples (); ++i)
                floats.setSample (ch, i, (float) channels[(size_t) ch][(size_t) i]);
    };

    CompressorModel compressor;
    compressor.rate = kRate;
    if (compressorFirst)
    {
        compressor.process (floats, kThresholdAmount, false, kMakeupDb);
        toDoubles ();
        equaliseByModel (channels);
    }
    else
    {
        toDoubles ();
        equaliseByModel (channels);
        toFloats ();
        compressor.process (floats, kThresholdAmount, false, kMakeupDb);
        toDoubles ();
    }

    for (auto& x : channels)
    {
        x.insert (x.begin (), (size_t) delaySamples, 0.0);
        x.resize (x.size () - (size_t) delaySamples);
    }
    return channels;
}

struct Scene
{
    int blockSize;
    bool compressorFirst, preProcess;
    int lookaheadMs, delaySamples;
};

std::ostream& operator<< (std::ostream& os, const Scene& s)
{
    return os << "blocks of " << s.blockSize
              << (s.compressorFirst ? ", compressor first" : ", equaliser first")
              << (s.preProcess ? ", strip before the delay" : ", strip after the delay") << ", lookahead "
              << s.lookaheadMs << " ms";
}

/** Both channels of the Send's output on the input, block by block. */
juce::AudioBuffer<float> render (const Scene& scene, const juce::AudioBuffer<float>& input)
{
    QuorrinSendAudioProcessor p{send2::edition ()};
    setValue (p, "compressorFirst", scene.compressorFirst ? 1.0f : 0.0f);
    p.adoptLookaheadMs (scene.lookaheadMs, "test"); // the next preparation delays by it
    send_bench::configure (p, scene.blockSize, scene.preProcess);

    juce::AudioBuffer<float> out (2, input.getNumSamples ());
    juce::AudioBuffer<float> block (2, scene.blockSize);
    juce::MidiBuffer midi;
    for (int offset = 0; offset < input.getNumSamples (); offset += scene.blockSize)
    {
        const int n = std::min (scene.blockSize, input.getNumSamples () - offset);
        block.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, ch, offset, n);
        p.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, offset, block, ch, 0, n);
    }
    return out;
}

class SendSound : public ::testing::TestWithParam<Scene>
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    OwnSharedObjects objects;
};
} // namespace

// Only rounding separates the Send from the models: the compressor takes its decibels through
// the natural logarithm where the model uses log10, and the product rounds each band's output
// to float where the model stays in double. That comes to about 1.6e-7 of the peak on this
// scene; 2e-6 leaves ten times that and is still far below what a wrong band coefficient, the
// stages swapped or the delay off by a sample make (1e-4 of the peak and more).
TEST_P (SendSound, OutputIsTheModelledStripDelayedByTheLookahead)
{
    const auto scene = GetParam ();
    const auto input = send_bench::voiceLikeSecond ();
    const auto out = render (scene, input);
    const auto want = modelOutput (input, scene.compressorFirst, scene.delaySamples);

    double peak = 0.0;
    for (const auto& x : want)
        for (double v : x)
            peak = std::max (peak, std::abs (v));
    ASSERT_GT (peak, 0.1);

    double worst = 0.0;
    int worstAt = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < out.getNumSamples (); ++i)
        {
            const double d = std::abs (out.getSample (ch, i) - want[(size_t) ch][(size_t) i]);
            if (d > worst)
            {
                worst = d;
                worstAt = i;
            }
        }
    EXPECT_LE (worst / peak, 2.0e-6) << "largest difference, relative to the peak, at sample " << worstAt;
}

INSTANTIATE_TEST_SUITE_P (Scenes, SendSound,
                          ::testing::Values (Scene{512, true, false, 0, 0}, Scene{64, true, false, 0, 0},
                                             Scene{512, false, false, 0, 0}, Scene{300, false, true, 20, 960},
                                             Scene{64, true, true, 20, 960},
                                             Scene{512, true, false, 20, 960}));
