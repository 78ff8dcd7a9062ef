// A host saves and restores the Send on its own thread while the timer adopts lookaheads on
// another, as JUCE's Linux wrappers run it until an editor opens: the state tree is never
// touched by both at once (the ThreadSanitizer build runs this), and once both are done the
// saved state, the presence entry and the reported latency name one lookahead.

#include "SendIIEdition.h"
#include "SendTestSupport.h"

#include "StateBlob.h"

#include <gtest/gtest.h>

#include <thread>

using namespace send_test;

TEST (SendThreads, StateSavedAndRestoredWhileTheTimerAdoptsStaysWholeAndAgrees)
{
    juce::ScopedJuceInitialiser_GUI juce;
    OwnSharedObjects objects;
    ScopedClocks clocks;
    QuorrinSendAudioProcessor p{send2::edition ()};
    prepare (p, 48000.0, 480);

    // A Receiver that played with the Send, then both stop.
    const auto start = ScopedClocks::wallNow ();
    auto& receiver = putReceiver (p, 100, 200, start, start + 2000);
    play (p, 1000);
    stopAndTick (p);
    ASSERT_EQ (p.lookaheadMs.load (), 200);

    std::atomic<bool> done{false};
    std::thread host (
        [&]
        {
            for (int i = 0; i < 300; ++i)
            {
                juce::MemoryBlock state;
                p.getStateInformation (state);
                p.setStateInformation (state.getData (), (int) state.getSize ());
            }
            done.store (true);
        });

    // The message thread: the Receiver keeps changing its lookahead, the Send follows.
    for (int i = 0; !done.load (); ++i)
    {
        receiver.lookaheadMs = i % 2 == 0 ? 500 : 200;
        p.timerCallback ();
    }
    host.join ();

    p.timerCallback ();
    const int ms = p.lookaheadMs.load ();
    juce::MemoryBlock state;
    p.getStateInformation (state);
    const auto xml = StateBlob::read (state.getData (), (int) state.getSize ());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (ms, receiver.lookaheadMs.load ());
    EXPECT_EQ (xml->getIntAttribute ("lookaheadMs", -1), ms);
    EXPECT_EQ (p.getPresence ().heldEntry ()->lookaheadMs.load (), ms);
    EXPECT_EQ (p.getLatencySamples (), QuorrinSendAudioProcessor::delaySamplesFor (ms, 48000.0));
}
