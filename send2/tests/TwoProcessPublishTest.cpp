// A Send in another process publishes; a Receiver here hears it within its window.
#include "QuorrinReceiverAudioProcessor.h"
#include "Receiver2Edition.h"
#include "SendTestSupport.h"
#include "UsagePing.h"

#include <gtest/gtest.h>

TEST (TwoProcessPublish, AReceiverHearsTheSendOfAnotherProcessWithinItsWindow)
{
    juce::ScopedJuceInitialiser_GUI juce;
    UsagePing::pingSent.store (true); // a test Receiver never pings nor writes the user's cache
    const OwnSharedObjects objects;   // the peer opens them under the same prefix

    // The Receiver attaches, prepares and reads once before the Send publishes, so the Send's
    // records lie above its baselines.
    QuorrinReceiverAudioProcessor receiver{receiver2::edition ()};
    ASSERT_TRUE (receiver.getBus ().isAttached ());
    send_test::FixedPlayHead head;
    receiver.setPlayHead (&head);
    receiver.setRateAndBufferSizeDetails (48000.0, 512);
    receiver.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> music (2, 512);
    juce::MidiBuffer midi;
    auto readAt = [&] (std::int64_t position)
    {
        music.clear ();
        head.position = position;
        receiver.processBlock (music, midi);
        return receiver.getLastReadReport ();
    };

    // The first block settles the Receiver's column; records from before it are ignored. The
    // Receiver plays up to the block before the Send's first.
    constexpr std::int64_t first = 480000;
    constexpr int blocks = 20;
    readAt (first - 512);

    juce::ChildProcess send;
    ASSERT_TRUE (send.start (juce::StringArray{QUORRIN_SEND2_PEER_PATH, objects.prefix, juce::String (first),
                                               juce::String (blocks), "0.5"},
                             juce::ChildProcess::wantStdOut));
    const auto output = send.readAllProcessOutput (); // returns when the peer has exited
    ASSERT_TRUE (send.waitForProcessToFinish (30000));
    ASSERT_EQ (send.getExitCode (), 0u) << output;
    ASSERT_EQ (output.trim (), "published 0");

    // While the host plays, a block hears the Send's blocks that began before it: none at the
    // Send's first position, its first at the next.
    EXPECT_EQ (readAt (first).hitMask, 0);
    const auto next = readAt (first + 512);
    EXPECT_EQ (next.hitMask & 1, 1); // ring 0: Send row 0, Receiver column 0
    EXPECT_EQ (next.hitMask & ~1, 0);
    EXPECT_EQ (receiver.sidechainLevel.load (), 0.5f);

    // A relocation, or the transport stopping, starts a new pass: what the Send published
    // before it is not heard again.
    EXPECT_EQ (readAt (first + 4 * 512).hitMask, 0);
    head.playing = false;
    EXPECT_EQ (readAt (first + 4 * 512).hitMask, 0);
    receiver.setPlayHead (nullptr);
}
