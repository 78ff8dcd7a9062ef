// The audio path allocates nothing once prepareToPlay has run.

#include "AllocationCounter.h"
#include "ProcessorTestSupport.h"
#include "Receiver2Edition.h"

#include <gtest/gtest.h>

using namespace receiver2_test;

TEST (AudioThreadAllocation, CountingCatchesAnAllocation)
{
    AllocationCounter counter;
    ::operator delete (::operator new (16)); // a direct call, which the compiler may not elide
    EXPECT_EQ (counter.count (), 1);
}

TEST (AudioThreadAllocation, ProcessingAllocatesNothingAfterPrepare)
{
    Receiver r{receiver2::edition ()};
    auto& p = *r.processor;
    setReal (p, "lookahead", 2);
    setReal (p, "eq_carve", 1);
    setReal (p, "attack", 1000);
    prepare (p, 48000, 512);

    // Four rings of the column full of records inside the window.
    SharedAudioBusManager send;
    for (int g = 0; g < 4; ++g)
        for (int i = 0; i < 256; ++i)
            send.publish (r.playHead.position - 256 + i, 512, 0.5f, 0.25f, g);

    AllocationCounter counter;
    for (int b = 0; b < 200; ++b)
    {
        const int n = b % 3 == 0 ? 64 : (b % 3 == 1 ? 512 : 17);
        if (b == 50)
            setReal (p, "amount", 25); // coefficients recomputed on the audio thread
        if (b == 80)
            setReal (p, "receiver", 1); // a column change
        if (b == 120)
            setReal (p, "bypass", 1);
        if (b == 140)
            setReal (p, "bypass", 0);
        if (b == 160)
            r.playHead.known = false; // fallback reads
        if (b == 170 || b == 185)
        {
            // The host stops but keeps calling blocks: a new lookahead is reported and the
            // delay switches to it on the audio thread, through a crossfade.
            r.playHead.known = true;
            r.playHead.playing = false;
            setReal (p, "lookahead", b == 170 ? 5 : 1);
        }
        send.publish (r.playHead.position, n, b % 20 < 10 ? 0.5f : 0.0f, 0.1f, b % 4);
        r.block (n, 0.3f, b % 37 == 36); // now and then processBlockBypassed
    }
    EXPECT_EQ (counter.count (), 0);
    EXPECT_GT (p.getDucking ().getSmoothedValue (), 0.0f) << "the run did duck";
    EXPECT_EQ (p.getDelayLine ().getDelaySamples (), 2400) << "the delay switched twice";
}
