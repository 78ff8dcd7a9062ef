// The audio path allocates nothing once prepareToPlay has run.
#include "AllocationCounter.h"
#include "SendIIEdition.h"
#include "SendTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using namespace send_test;

TEST (AudioThreadAllocation, ProcessAndBypassAllocateNothingAfterPreparation)
{
    juce::ScopedJuceInitialiser_GUI juce;
    OwnSharedObjects objects;
    ScopedClocks clocks;

    // The counter itself works.
    {
        AllocationCounter counter;
        ::operator delete (::operator new (16)); // a direct call, which the compiler may not elide
        ASSERT_EQ (counter.count (), 1);
    }

    for (bool pre : {false, true})
    {
        QuorrinSendAudioProcessor p{send2::edition ()};
        FixedPlayHead head;
        p.setPlayHead (&head);
        p.adoptLookaheadMs (50, "test");
        setValue (p, "compEnabled", 1.0f);
        setValue (p, "eqEnabled", 1.0f);
        setValue (p, "preProcess", pre ? 1.0f : 0.0f);
        setValue (p, "gate", -40.0f);
        setValue (p, "peakGain", 6.0f);
        prepare (p, 48000.0, 512);

        juce::AudioBuffer<float> big (2, 512), small (2, 64);
        juce::MidiBuffer midi;
        long allocations = 0;
        std::optional<AllocationCounter> counter;
        counter.emplace ();
        for (int i = 0; i < 400; ++i)
        {
            auto& b = i % 3 == 0 ? small : big;
            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < b.getNumSamples (); ++s)
                    b.setSample (ch, s, 0.5f * std::sin (0.01f * (float) (i * 512 + s)));
            head.position += b.getNumSamples ();
            if (i == 200 || i == 300)
            {
                // Adoption is message-thread work (it writes the state tree) and is not
                // counted; the delay switches to it at the next block, which is.
                allocations += counter->count ();
                counter.reset ();
                p.adoptLookaheadMs (i == 200 ? 1000 : 100, "test");
                counter.emplace ();
            }
            if (i % 50 == 49)
                p.processBlockBypassed (b, midi);
            else
                p.processBlock (b, midi);
        }
        allocations += counter->count ();
        counter.reset ();
        EXPECT_EQ (allocations, 0) << "preProcess " << pre;
        EXPECT_EQ (p.getDelaySamples (), 4800) << "the delay switched twice";
        EXPECT_GT (p.getBus ().getSegment ()->buses[0].writeCount.load (), 300u);
        p.setPlayHead (nullptr);
    }
}
