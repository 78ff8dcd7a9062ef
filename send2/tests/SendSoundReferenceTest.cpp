// The Send's sound must not move when its DSP is made faster: its output on the benchmark's
// signal (a second of noise under a 3 Hz envelope, compressor and three bands on) must stay
// within 1e-6 of the output recorded before (SendSoundReference.h, every 97th sample), relative
// to the signal's peak.

#include "SendIIEdition.h"
#include "SendSoundReference.h"
#include "SendBenchSetup.h"
#include "SendTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace send_test;

namespace
{
/** Channels 0 and 1 of the Send's output, every kReferenceStride-th sample, block by block. */
std::vector<float> render (int blockSize)
{
    QuorrinSendAudioProcessor p{send2::edition ()};
    send_bench::configure (p, blockSize, false);
    const auto source = send_bench::voiceLikeSecond ();

    std::vector<float> kept;
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    for (int offset = 0; offset + blockSize <= 48000; offset += blockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, source, ch, offset, blockSize);
        p.processBlock (block, midi);
        for (int i = 0; i < blockSize; ++i)
            if ((offset + i) % kReferenceStride == 0)
                for (int ch = 0; ch < 2; ++ch)
                    kept.push_back (block.getSample (ch, i));
    }
    return kept;
}

TEST (SendSoundReference, OutputOnTheBenchmarkSignalIsWhatItWas)
{
    juce::ScopedJuceInitialiser_GUI juce;
    OwnSharedObjects objects;

    const struct
    {
        int blockSize;
        const float* reference;
        size_t size;
    } rows[] = {{512, kReference512, std::size (kReference512)},
                {64, kReference64, std::size (kReference64)}};

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.blockSize);
        const auto out = render (row.blockSize);
        ASSERT_EQ (out.size (), row.size);

        float peak = 0.0f;
        for (size_t i = 0; i < row.size; ++i)
            peak = std::max (peak, std::abs (row.reference[i]));
        ASSERT_GT (peak, 0.1f);

        double worst = 0.0;
        for (size_t i = 0; i < row.size; ++i)
            worst = std::max (worst, (double) std::abs (out[i] - row.reference[i]) / peak);
        EXPECT_LE (worst, 1.0e-6) << "largest difference, relative to the peak";
    }
}
} // namespace
