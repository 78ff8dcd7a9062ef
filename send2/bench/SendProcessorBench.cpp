// The whole Send at 48 kHz stereo with compressor and equaliser on, publishing into a bus of
// its own; reports nanoseconds per stereo frame.
#include "OwnSharedObjects.h"
#include "QuorrinSendAudioProcessor.h"
#include "SendBenchSetup.h"
#include "SendIIEdition.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
void processBlock (benchmark::State& state, bool preProcess)
{
    const int blockSize = (int) state.range (0);
    QuorrinSendAudioProcessor p{send2::edition ()};
    send_bench::configure (p, blockSize, preProcess);
    if (!p.getBus ().isAttached ())
        state.SkipWithError ("bus not attached");

    // A second of voice-like input, played in a loop.
    const auto source = send_bench::voiceLikeSecond ();

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int offset = 0;
    for (auto _ : state)
    {
        // Fresh input for every block (a copy costs well under 1% of the block).
        if (offset + blockSize > 48000)
            offset = 0;
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, source, ch, offset, blockSize);
        offset += blockSize;

        p.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    // Seconds per stereo frame; the report prints it with its SI prefix ("31.2n" = 31.2 ns).
    state.counters["per_frame"] = benchmark::Counter (
        (double) state.iterations () * blockSize, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SendProcessBlock (benchmark::State& state)
{
    processBlock (state, false);
}
void BM_SendProcessBlockPreProcess (benchmark::State& state)
{
    processBlock (state, true);
}
} // namespace

void BM_SendProcessBlock_BaselineCopy (benchmark::State& state)
{
    // Copying the block's stereo samples once, as a yardstick.
    const int blockSize = (int) state.range (0);
    juce::AudioBuffer<float> from (2, blockSize), to (2, blockSize);
    from.clear ();
    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            to.copyFrom (ch, 0, from, ch, 0, blockSize);
        benchmark::DoNotOptimize (to.getReadPointer (0));
        benchmark::ClobberMemory ();
    }
}

BENCHMARK (BM_SendProcessBlock)->Arg (512)->Arg (64);
BENCHMARK (BM_SendProcessBlock_BaselineCopy)->Arg (512)->Arg (64);
BENCHMARK (BM_SendProcessBlockPreProcess)->Arg (512)->Arg (64);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const OwnSharedObjects objects;

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks ();
    benchmark::Shutdown ();
    return 0;
}
