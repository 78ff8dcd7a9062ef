// The first edition's audio path (its attack law and measured readout included) allocates
// nothing once prepareToPlay has run.

#include "AllocationCounter.h"
#include "ProcessorTestSupport.h"
#include "Receiver1Edition.h"

#include <gtest/gtest.h>

using namespace receiver2_test;

TEST (FirstEditionAllocation, ProcessingAllocatesNothingAfterPrepare)
{
    Receiver r (receiver1::edition ());
    auto& p = *r.processor;
    setReal (p, "lookahead", 2);
    setReal (p, "attack", 1000);
    prepare (p, 48000, 512);
    SharedAudioBusManager send;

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
        send.publish (r.playHead.position, n, b % 20 < 10 ? 0.5f : 0.0f, 0.1f, b % 4);
        r.block (n, b % 11 == 10 ? 0.0f : 0.3f, b % 37 == 36); // silent blocks, host-bypassed blocks
    }
    EXPECT_EQ (counter.count (), 0);
    EXPECT_GT (p.getDucking ().getSmoothedValue (), 0.0f) << "the run did duck";
    EXPECT_GT (p.getGainReductionDb (), 0.0f) << "the readout was measured";
}
