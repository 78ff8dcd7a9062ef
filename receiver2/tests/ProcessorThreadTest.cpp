// The message thread announces lookaheads while the audio thread runs blocks: everything
// they share is atomic (the ThreadSanitizer build runs this), and once the host stops, the
// delay equals the reported latency.

#include "LookaheadChoices.h"
#include "ProcessorTestSupport.h"
#include "Receiver2Edition.h"

#include <gtest/gtest.h>

#include <thread>

using namespace receiver2_test;

TEST (ReceiverThreads, LookaheadAnnouncementsMeetRunningBlocksWithoutARace)
{
    Receiver r{receiver2::edition ()};
    auto& p = *r.processor;
    prepare (p, 48000, 256);

    std::atomic<int> blocks{0};
    std::atomic<bool> done{false};
    std::thread audio (
        [&]
        {
            // The audio thread owns the play head: it stops and rolls every 40 blocks.
            while (!done.load ())
            {
                r.playHead.playing = (blocks.load () / 40) % 2 == 1;
                r.block (256);
                blocks.fetch_add (1);
            }
        });

    for (int i = 1; i <= 40; ++i)
    {
        // A handshake on the block count, so changes land while blocks run.
        while (blocks.load () < i * 7)
            std::this_thread::yield ();
        setReal (p, "lookahead", (float) (i % 6));
        p.runTimerTick ();
        EXPECT_LE (p.getLookaheadSamples (), 48000);
    }
    done.store (true);
    audio.join ();

    // Stopped: the last choice is reported, and the next block applies it.
    r.playHead.playing = false;
    r.block (256);
    p.announceLookaheadLatency ();
    r.block (256);
    const int expected = (int) LookaheadChoices::samplesFor (LookaheadChoices::msForIndex (40 % 6), 48000);
    EXPECT_EQ (p.getLatencySamples (), expected);
    EXPECT_EQ (p.getDelayLine ().getDelaySamples (), expected);
}
