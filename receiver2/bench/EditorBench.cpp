// The Receiver II editor with the bundle's artwork:
//
//   Open          constructing the editor and drawing it the first time (the background
//                 and every shown frame decoded then), as a host opening the window
//   Tick          one 60 Hz display tick with both meters moving to a new frame
//   TickAndPaint  the same tick and the meters' repaint that it asks for
//
// At 60 ticks a second, a tick of t microseconds costs t x 0.006 percent of one core. The
// tick cases sweep both meters once before measuring (EditorBenchSupport.h).
// Presets go to a HOME of the benchmark's own.

#include "EditorBenchSupport.h"
#include "OwnSharedObjects.h"
#include "QuorrinReceiverProcessorEditor.h"
#include "Receiver2Artwork.h"
#include "Receiver2Edition.h"
#include "UsagePing.h"

#include <cstdlib>
#include <memory>

namespace
{
/** A Receiver in shared objects of the benchmark's own, removed at the end. */
struct Session
{
    Session ()
    {
        home.createDirectory ();
        ::setenv ("HOME", home.getFullPathName ().toRawUTF8 (), 1);
        UsagePing::pingSent.store (true); // no usage ping from a benchmark
        processor = std::make_unique<QuorrinReceiverAudioProcessor> (receiver2::edition ());
    }
    ~Session ()
    {
        processor.reset ();
        home.deleteRecursively ();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File home = juce::File::createTempFile ("quorrin-editor-bench");
    OwnSharedObjects objects;
    std::unique_ptr<QuorrinReceiverAudioProcessor> processor;
};

void BM_Open (benchmark::State& state)
{
    Session s;
    juce::Image canvas (juce::Image::ARGB, 800, 600, true);
    for (auto _ : state)
    {
        QuorrinReceiverProcessorEditor editor (*s.processor, receiver2Artwork ());
        ui_bench::draw (editor, canvas);
        benchmark::DoNotOptimize (canvas.getPixelAt (400, 300));
    }
}

void runTicks (benchmark::State& state, bool paint)
{
    Session s;
    QuorrinReceiverProcessorEditor editor (*s.processor, receiver2Artwork ());
    juce::Image canvas (juce::Image::ARGB, 800, 600, true);
    ui_bench::draw (editor, canvas);
    auto& ducking = const_cast<DuckingProcessor&> (s.processor->getDucking ());
    juce::Image vuCanvas (juce::Image::ARGB, 201, 135, true);
    juce::Image levelCanvas (juce::Image::ARGB, 36, 200, true);

    ui_bench::measureTicks (state,
                            [&] (ui_bench::MeterSweep sweep)
                            {
                                ducking.gainReductionDb.store (sweep.reductionDb);
                                s.processor->sidechainLevel.store (sweep.level);
                                benchmark::DoNotOptimize (editor.runDisplayTick ());
                                if (paint)
                                {
                                    ui_bench::draw (editor.getVUMeter (), vuCanvas);
                                    ui_bench::draw (editor.getSidechainMeter (), levelCanvas);
                                }
                            });
}

void BM_Tick (benchmark::State& state)
{
    runTicks (state, false);
}

void BM_TickAndPaint (benchmark::State& state)
{
    runTicks (state, true);
}
} // namespace

BENCHMARK (BM_Open)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Tick)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_TickAndPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN ();
