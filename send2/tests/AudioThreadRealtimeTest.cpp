// Host automation on the audio thread: every parameter changes between blocks, and that
// thread locks nothing beyond the framework's own notification, allocates nothing and makes
// no system call.

#include "AudioThreadAutomation.h"
#include "SendIIEdition.h"
#include "SendTestSupport.h"

#include <gtest/gtest.h>

using namespace send_test;

// Runs 40 blocks of 512 samples through the Send while its parameters move, then checks the counts
// gathered on the way.
TEST (AudioThreadRealtime, AutomatingEverySendParameterLocksAllocatesAndCallsNothing)
{
    juce::ScopedJuceInitialiser_GUI juce;
    OwnSharedObjects objects;
    ScopedClocks clocks;

    QuorrinSendAudioProcessor p{send2::edition ()};
    FixedPlayHead head;
    p.setPlayHead (&head);
    // Done before the counted run, since adopting a lookahead is message-thread work.
    p.adoptLookaheadMs (100, "test");
    prepare (p, 48000.0, 512);
    juce::MidiBuffer midi;

    const auto counts = AudioThreadAutomation::run (p, *p.apvts.getParameter ("gate"), 40, 512,
                                                    [&] (juce::AudioBuffer<float>& buffer, int b)
                                                    {
                                                        // One block in seven takes the bypass path, so both
                                                        // paths are counted.
                                                        if (b % 7 == 6)
                                                            p.processBlockBypassed (buffer, midi);
                                                        else
                                                            p.processBlock (buffer, midi);
                                                        head.position += 512;
                                                        // 512 samples at 48 kHz last 10.67 ms, rounded up
                                                        // here.
                                                        ScopedClocks::advance (11);
                                                    });

    // At least 16 changes per block, so the run cannot pass by idling.
    EXPECT_GE (counts.changes, 40 * 16);
    EXPECT_TRUE (counts.realtimeSafe ()) << counts.summary ();
    // Automation moves the bus too, so the records are spread over four rings and only their sum
    // is meaningful.
    EXPECT_GT (p.getBus ().getSegment ()->buses[0].writeCount.load () +
                   p.getBus ().getSegment ()->buses[4].writeCount.load () +
                   p.getBus ().getSegment ()->buses[8].writeCount.load () +
                   p.getBus ().getSegment ()->buses[12].writeCount.load (),
               30u)
        << "the Send published while automated";
    // The play head is destroyed before the processor, which must not keep its address.
    p.setPlayHead (nullptr);
}
