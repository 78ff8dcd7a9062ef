/*
 * Opens, draws and deletes the Send II editor eight times on the test thread while a second thread
 * keeps processing audio through the same processor. The two threads meet in the processor's meter
 * values, the block counter and the stop flag. HOME is redirected first, so the preset folder made
 * on opening lands in a temporary place.
 */
#include "SendEditorTestSupport.h"
#include "SendIIEdition.h"

#include "SendIIParameters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace
{
/** HOME points at a folder of the test's own while it lives, so an editor made the way a
    host makes it puts its preset folder there and not into the user's Documents. */
struct ScopedHome
{
    ScopedHome ()
    {
        if (const char* home = std::getenv ("HOME"))
            previous = home;
        folder.createDirectory ();
        ::setenv ("HOME", folder.getFullPathName ().toRawUTF8 (), 1);
    }
    ~ScopedHome ()
    {
        ::setenv ("HOME", previous.toRawUTF8 (), 1);
        folder.deleteRecursively ();
    }

    juce::String previous;
    juce::File folder = juce::File::createTempFile ("quorrin-send-home");
};
} // namespace

TEST (SendEditorLifecycle, HostOpensAndClosesTheEditorRepeatedlyWhileAudioRuns)
{
    // Declared first and so destroyed last: HOME stays redirected until the processor is gone.
    ScopedHome home;
    OwnSharedObjects objects;
    QuorrinSendAudioProcessor processor{send2::edition ()};
    processor.apvts.getParameter (SendIIParameters::compEnabled)->setValueNotifyingHost (1.0f);
    processor.setPlayConfigDetails (2, 2, 48000.0, 256);
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            for (int n = 0; !stop.load (); ++n)
            {
                // Eight loud blocks, then eight quiet ones, about 43 ms of audio each, so the
                // meter values keep moving.
                for (int i = 0; i < buffer.getNumSamples (); ++i)
                    buffer.setSample (0, i, (n / 8) % 2 == 0 ? 0.9f : 0.01f);
                buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples ());
                processor.processBlock (buffer, midi);
                blocks.fetch_add (1);
            }
        });

    for (int round = 0; round < 8; ++round)
    {
        // editorBeingDeleted below clears the processor's active editor, so this makes a new one
        // each round.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded ());
        auto* sendEditor = dynamic_cast<QuorrinSendProcessorEditor*> (editor.get ());
        ASSERT_NE (sendEditor, nullptr) << "the host gets the Send II editor";
        EXPECT_EQ (editor->getWidth (), 800);
        EXPECT_EQ (editor->getHeight (), 600);

        // Meters read what the audio thread writes, meanwhile.
        const int blocksAtOpen = blocks.load ();
        // Twenty blocks outlast one full loud and quiet cycle of sixteen.
        while (blocks.load () < blocksAtOpen + 20)
            sendEditor->updateMeters ();
        juce::Image canvas (juce::Image::ARGB, 800, 600, true);
        juce::Graphics g (canvas);
        editor->paintEntireComponent (g, false);
        processor.editorBeingDeleted (editor.get ()); // as the wrapper does before deleting it
    }
    EXPECT_TRUE (home.folder.getChildFile ("Documents/QuorrinSend/Presets").isDirectory ());

    // The thread uses the processor and locals of this test, so it must end before they are
    // destroyed.
    stop.store (true);
    audio.join ();
}
