/*
 * Opens and destroys the receiver editor over and over while a second thread keeps sending blocks
 * through the same processor. One test takes the editor from the processor and waits for
 * main-queue ticks before closing it; the other destroys the editor inside a tick callback and
 * then lets more ticks run. Both declare the receiver before the audio thread, so the thread is
 * joined before the receiver is destroyed.
 */
#include "EditorTestSupport.h"
#include "Receiver2Edition.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using editor_test::pumpUntil;
using editor_test::RecordedArtwork;

namespace
{
/** Audio blocks on a thread of their own until stopped, as a host's audio thread. */
struct AudioThread
{
    explicit AudioThread (QuorrinReceiverAudioProcessor& p)
        : processor (p)
    {
        // Preparing has to come before the thread starts, or the first block could reach an
        // unprepared processor.
        receiver2_test::prepare (processor, 48000.0, 256);
        worker = std::thread (
            [this]
            {
                juce::AudioBuffer<float> buffer (2, 256);
                juce::MidiBuffer midi;
                while (!stop.load ())
                {
                    buffer.clear ();
                    processor.processBlock (buffer, midi);
                    blocks.fetch_add (1);
                }
            });
    }
    // The flag has to be set before the join: the loop ends on nothing else, and join would wait
    // forever.
    ~AudioThread ()
    {
        stop.store (true);
        worker.join ();
    }

    QuorrinReceiverAudioProcessor& processor;
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread worker;
};
} // namespace

TEST (ReceiverEditorLifecycle, OpensAndClosesRepeatedlyWhileAudioRuns)
{
    receiver2_test::Receiver receiver{receiver2::edition ()};
    AudioThread audio (*receiver.processor);

    for (int round = 0; round < 8; ++round)
    {
        // As a host does: through createEditorIfNeeded, deleted before the processor.
        std::unique_ptr<juce::AudioProcessorEditor> editor (receiver.processor->createEditorIfNeeded ());
        ASSERT_NE (editor, nullptr);
        auto* receiverEditor = dynamic_cast<QuorrinReceiverProcessorEditor*> (editor.get ());
        ASSERT_NE (receiverEditor, nullptr);
        EXPECT_EQ (editor->getWidth (), 800);

        // Let real ticks run against the audio thread's meters.
        const int blocksAtOpen = audio.blocks.load ();
        int ticks = 0;
        MainQueueMeterDrive counter;
        counter.start (60.0, [&ticks] { ++ticks; });
        // Needs three ticks and at least one block finished since the editor opened, so both
        // threads were at work while it was up.
        ASSERT_TRUE (pumpUntil ([&] { return ticks >= 3 && audio.blocks.load () > blocksAtOpen; }));
        counter.stop ();
        editor_test::render (*editor);
        // The processor has to forget its active editor while the object still exists; the
        // unique_ptr deletes it at the end of the round.
        receiver.processor->editorBeingDeleted (editor.get ());
    }
}

TEST (ReceiverEditorLifecycle, DestroyedWhileItsTickIsPendingRunsNoTickAfterwards)
{
    receiver2_test::Receiver receiver{receiver2::edition ()};
    AudioThread audio (*receiver.processor);

    for (int round = 0; round < 10; ++round)
    {
        auto editor = std::make_unique<QuorrinReceiverProcessorEditor> (*receiver.processor,
                                                                        RecordedArtwork::resources ());
        // Another tick at the same rate closes the editor: its own tick message may
        // already sit in the queue behind it.
        MainQueueMeterDrive closer;
        bool closed = false;
        closer.start (1000.0,
                      [&]
                      {
                          // The closer may tick again before it is stopped; only its first tick
                          // destroys the editor.
                          if (!closed)
                          {
                              editor.reset ();
                              closed = true;
                          }
                      });
        ASSERT_TRUE (pumpUntil ([&] { return closed; }));
        closer.stop ();

        int witnessTicks = 0;
        MainQueueMeterDrive witness;
        // Keeps the main queue running for three more ticks, so a message left over from the
        // destroyed editor has a chance to run.
        witness.start (1000.0, [&witnessTicks] { ++witnessTicks; });
        ASSERT_TRUE (pumpUntil ([&] { return witnessTicks >= 3; }));
    }
}
