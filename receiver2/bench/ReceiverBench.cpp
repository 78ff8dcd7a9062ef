// processBlock of Receiver II at 48 kHz, stereo, with the four rings of its column full of
// records inside its window and four Sends (one per bus) publishing one record per block at
// the Receiver's position, as in a session where they all play:
//
//   Settled   ducking held at full depth, carve on
//   Attack    a 1000 ms attack ramp running through every block, carve on
//   CarveOff  ducking held at full depth, carve off
//
// ns_per_frame is the cost of one stereo sample frame. Only processBlock is timed (the Sends'
// publishing is not), with a clock read around it; BaselineCopy times a copy of the block's
// stereo samples the same way, which shows what the clock reads themselves cost.

#include "OwnSharedObjects.h"
#include "QuorrinReceiverAudioProcessor.h"
#include "Receiver2Edition.h"
#include "UsagePing.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
class FixedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition () const override
    {
        PositionInfo info;
        info.setTimeInSamples (position);
        return info;
    }

    std::int64_t position = 1'000'000;
};

void setReal (QuorrinReceiverAudioProcessor& p, const char* id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

enum class Case
{
    settled,
    attack,
    carveOff
};

/** A Receiver and a Send side in objects of the benchmark's own, removed at the end. */
struct Bench
{
    Bench (Case c, int blockSize)
        : n (blockSize)
    {
        processor = std::make_unique<QuorrinReceiverAudioProcessor> (receiver2::edition ());
        send = std::make_unique<SharedAudioBusManager> ();
        processor->setPlayHead (&playHead);
        setReal (*processor, "eq_carve", c == Case::carveOff ? 0.0f : 1.0f);
        setReal (*processor, "attack", c == Case::attack ? 1000.0f : 5.0f);
        buffer.setSize (2, n);
        music.setSize (2, n);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                music.setSample (ch, i, 0.25f * (float) ((i * 37 + ch * 11) % 101 - 50) / 50.0f);
        prepare ();
    }

    ~Bench ()
    {
        processor.reset ();
        send.reset ();
    }

    void prepare ()
    {
        processor->setRateAndBufferSizeDetails (48000.0, n);
        processor->prepareToPlay (48000.0, n);
        // The first block takes up the column; fill the rings after it.
        fillAndRun ();
        for (int g = 0; g < 4; ++g)
            for (int i = 0; i < 256; ++i)
                send->publish (playHead.position - 32 + (i % 64), n, 0.5f, 0.4f, g);
    }

    void publishFromFourSends ()
    {
        for (int g = 0; g < 4; ++g)
            send->publish (playHead.position, n, 0.5f, 0.4f, g);
    }

    void fillAndRun ()
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, music, ch, 0, n);
        processor->processBlock (buffer, midi);
    }

    const int n;
    FixedPlayHead playHead;
    OwnSharedObjects objects;
    std::unique_ptr<QuorrinReceiverAudioProcessor> processor;
    std::unique_ptr<SharedAudioBusManager> send;
    juce::AudioBuffer<float> buffer, music;
    juce::MidiBuffer midi;
};

void runCase (benchmark::State& state, Case c)
{
    juce::ScopedJuceInitialiser_GUI juce;
    UsagePing::pingSent.store (true); // no usage ping from a benchmark
    const int n = (int) state.range (0);
    Bench b (c, n);

    if (c != Case::attack)
        for (int i = 0; i < 48000 / n; ++i) // settle the envelope
            b.fillAndRun ();

    const auto& ducking = b.processor->getDucking ();
    for (auto _ : state)
    {
        b.publishFromFourSends ();
        for (int ch = 0; ch < 2; ++ch)
            b.buffer.copyFrom (ch, 0, b.music, ch, 0, n);

        const auto start = std::chrono::steady_clock::now ();
        b.processor->processBlock (b.buffer, b.midi);
        const auto end = std::chrono::steady_clock::now ();
        state.SetIterationTime (std::chrono::duration<double> (end - start).count ());
        benchmark::DoNotOptimize (b.buffer.getReadPointer (0));

        if (c == Case::attack && ducking.getRampPosition () >= ducking.getRampLength ())
            b.prepare (); // not timed
    }

    state.counters["ns_per_frame"] = benchmark::Counter (
        (double) n * 1.0e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ProcessBlock_BaselineCopy (benchmark::State& state)
{
    const int n = (int) state.range (0);
    std::vector<float> from ((size_t) (2 * n), 0.25f), to ((size_t) (2 * n));

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now ();
        std::memcpy (to.data (), from.data (), to.size () * sizeof (float));
        benchmark::ClobberMemory ();
        const auto end = std::chrono::steady_clock::now ();
        state.SetIterationTime (std::chrono::duration<double> (end - start).count ());
        benchmark::DoNotOptimize (to.data ());
    }

    state.counters["ns_per_frame"] = benchmark::Counter (
        (double) n * 1.0e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ProcessBlock_Settled (benchmark::State& state)
{
    runCase (state, Case::settled);
}
void BM_ProcessBlock_Attack (benchmark::State& state)
{
    runCase (state, Case::attack);
}
void BM_ProcessBlock_CarveOff (benchmark::State& state)
{
    runCase (state, Case::carveOff);
}
} // namespace

BENCHMARK (BM_ProcessBlock_Settled)->Arg (512)->Arg (64)->Arg (16)->UseManualTime ();
BENCHMARK (BM_ProcessBlock_Attack)->Arg (512)->Arg (64)->UseManualTime ();
BENCHMARK (BM_ProcessBlock_CarveOff)->Arg (512)->Arg (64)->UseManualTime ();
BENCHMARK (BM_ProcessBlock_BaselineCopy)->Arg (512)->Arg (64)->Arg (16)->UseManualTime ();

BENCHMARK_MAIN ();
