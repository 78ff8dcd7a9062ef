// The Send II editor with the bundle's artwork:
//
//   Open          constructing the editor and drawing it the first time (the background
//                 and every shown frame decoded then), as a host opening the window
//   Tick          one 60 Hz display tick with both meters moving to a new frame
//   TickAndPaint  the same tick and the meters' repaint that it asks for
//
// At 60 ticks a second, a tick of t microseconds costs t x 0.006 percent of one core.
// Presets go to a Documents folder of the benchmark's own.

#include "EditorBenchSupport.h"
#include "OwnSharedObjects.h"
#include "QuorrinSendAudioProcessor.h"
#include "QuorrinSendProcessorEditor.h"
#include "SendIIEdition.h"

#include <memory>

namespace
{
/** A Send in shared objects of the benchmark's own, removed at the end. */
struct Session
{
    Session ()
    {
        documents.createDirectory ();
        processor = std::make_unique<QuorrinSendAudioProcessor> (send2::edition ());
        // The gain-reduction meter follows the compressor only while it is on.
        processor->parameters.strip->compEnabled.setValueNotifyingHost (1.0f);
    }
    ~Session ()
    {
        processor.reset ();
        documents.deleteRecursively ();
    }

    std::unique_ptr<QuorrinSendProcessorEditor> openEditor ()
    {
        return std::make_unique<QuorrinSendProcessorEditor> (*processor, send2::bundleArtwork (), documents);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File documents = juce::File::createTempFile ("quorrin-send-editor-bench");
    OwnSharedObjects objects;
    std::unique_ptr<QuorrinSendAudioProcessor> processor;
};

void BM_Open (benchmark::State& state)
{
    Session s;
    juce::Image canvas (juce::Image::ARGB, 800, 600, true);
    for (auto _ : state)
    {
        auto editor = s.openEditor ();
        ui_bench::draw (*editor, canvas);
        benchmark::DoNotOptimize (canvas.getPixelAt (400, 300));
    }
}

void runTicks (benchmark::State& state, bool paint)
{
    Session s;
    auto editor = s.openEditor ();
    juce::Image canvas (juce::Image::ARGB, 800, 600, true);
    ui_bench::draw (*editor, canvas);
    juce::Image vuCanvas (juce::Image::ARGB, 201, 135, true);
    juce::Image levelCanvas (juce::Image::ARGB, 36, 200, true);

    ui_bench::measureTicks (state,
                            [&] (ui_bench::MeterSweep sweep)
                            {
                                s.processor->gainReductionDb.store (sweep.reductionDb);
                                s.processor->inputLevel.store (sweep.level);
                                benchmark::DoNotOptimize (editor->updateMeters ());
                                if (paint)
                                {
                                    ui_bench::draw (editor->getGainReductionMeter (), vuCanvas);
                                    ui_bench::draw (editor->getInputMeter (), levelCanvas);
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
