// The first-edition Send: the Sends' processor with two parameters and no channel strip.
#include "SendFirstEdition.h"
#include "AllocationCounter.h"
#include "SendTestSupport.h"
#include "StateBlob.h"

#include <gtest/gtest.h>

using namespace send_test;

namespace
{
// Gives each test JUCE, shared objects and clocks of its own. Members are destroyed in reverse
// order, so JUCE outlives the other two, and a processor local to a test is gone before any of
// them.
class SendFirstEditionTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    OwnSharedObjects objects;
    ScopedClocks clocks;

    // Makes a block with a steady v0 in the first channel and v1 in the second, if there is one;
    // any further channel stays silent.
    static juce::AudioBuffer<float> constant (int numChannels, int n, float v0, float v1)
    {
        juce::AudioBuffer<float> b (numChannels, n);
        b.clear ();
        juce::FloatVectorOperations::fill (b.getWritePointer (0), v0, n);
        if (numChannels > 1)
            juce::FloatVectorOperations::fill (b.getWritePointer (1), v1, n);
        return b;
    }

    static std::uint64_t writeCount (const QuorrinSendAudioProcessor& p, int ring)
    {
        return p.getBus ().getSegment ()->buses[ring].writeCount.load ();
    }

    static const PeakRecord& newest (const QuorrinSendAudioProcessor& p, int ring)
    {
        const auto& bus = p.getBus ().getSegment ()->buses[ring];
        // The count is one ahead of the newest record, and the mask wraps it into 256 places: a
        // count of 257 reads place 0. At least one record must have been written before this is
        // called.
        return bus.ring[(bus.writeCount.load () - 1) & 255];
    }
};
} // namespace

TEST_F (SendFirstEditionTest, TwoParametersNameAndBusItems)
{
    QuorrinSendAudioProcessor p (send1::edition ());
    EXPECT_EQ (p.getName (), "SEND-Quorrin");

    const auto& params = p.getParameters ();
    // Stops the test on a wrong count, before the two elements are indexed.
    ASSERT_EQ (params.size (), 2);
    auto* bus = dynamic_cast<juce::AudioParameterChoice*> (params[0]);
    auto* gate = dynamic_cast<juce::AudioParameterFloat*> (params[1]);
    ASSERT_NE (bus, nullptr);
    ASSERT_NE (gate, nullptr);

    EXPECT_EQ (bus->getParameterID (), "bus");
    // The space at the end is part of the expected name.
    EXPECT_EQ (bus->getName (100), "Send ");
    EXPECT_EQ (bus->choices, juce::StringArray ({"Send 1", "Send 2", "Send 3", "Send 4"}));
    EXPECT_EQ (gate->getParameterID (), "gate");
    EXPECT_EQ (gate->getName (100), "Gate");
    EXPECT_EQ (gate->range.start, -60.0f);
    EXPECT_EQ (gate->range.end, 0.0f);
    EXPECT_FLOAT_EQ (gate->range.skew, 1.2f);
    EXPECT_EQ (gate->get (), -60.0f);
    for (auto* param : params)
        EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (param)->getVersionHint (), 1);
}

TEST_F (SendFirstEditionTest, PublishesTheBlockAsItArrivesAndGatesAtTheThreshold)
{
    QuorrinSendAudioProcessor p (send1::edition ());
    FixedPlayHead head;
    p.setPlayHead (&head);
    setValue (p, "bus", 3.0f); // slots 12..15
    prepare (p, 48000.0, 256);
    juce::MidiBuffer midi;

    // This is a gain of 0.1, used below as a level that sits right on the gate.
    const float threshold = std::pow (10.0f, -20.0f / 20.0f);
    struct Row
    {
        int channels;
        float gateDb, v0, v1, peak0, peak1;
    } rows[] = {
        {2, -60.0f, 0.25f, -0.5f, 0.25f, 0.5f},    // gate off: the block's own peaks, no strip
        {2, -20.0f, threshold, 0.01f, 0.0f, 0.0f}, // larger peak equal to the threshold: gated
        {2, -20.0f, 0.2f, 0.01f, 0.2f, 0.01f},     // just above: both peaks unchanged
        {1, -60.0f, 0.3f, 0.0f, 0.3f, 0.0f},       // one channel: peak1 is 0
    };
    for (const auto& r : rows)
    {
        setValue (p, "gate", r.gateDb);
        auto block = constant (r.channels, 256, r.v0, r.v1);
        // Moved on before the block is processed, so the first record is expected at 256, not 0.
        head.position += 256;
        p.processBlock (block, midi);
        // Bus value 3 owns rings 3 * 4 = 12 to 15, and all four carry the same record. A gated
        // block is published too, with its position and zero peaks.
        for (int ring = 12; ring < 16; ++ring)
        {
            const auto& rec = newest (p, ring);
            EXPECT_EQ (rec.position.load (), head.position) << ring;
            EXPECT_FLOAT_EQ (rec.peak0.load (), r.peak0) << r.gateDb << " " << r.v0;
            EXPECT_FLOAT_EQ (rec.peak1.load (), r.peak1) << r.gateDb << " " << r.v1;
        }
    }
    // The rings of the other three buses must not have been written at all.
    for (int ring = 0; ring < 12; ++ring)
        EXPECT_EQ (writeCount (p, ring), 0u) << ring;

    // The host bypasses it: nothing published, the meter at rest.
    const auto before = writeCount (p, 12);
    // At 0.5 this block is well above the gate, so it is the bypass, not the level, that keeps it
    // from being published.
    auto block = constant (2, 256, 0.5f, 0.5f);
    p.processBlockBypassed (block, midi);
    EXPECT_EQ (writeCount (p, 12), before);
    EXPECT_EQ (p.inputLevel.load (), 0.0f);
    // The play head is declared after the processor and destroyed before it, so it is detached
    // here.
    p.setPlayHead (nullptr);
}

TEST_F (SendFirstEditionTest, StateHoldsBothParametersAndTheLookaheadWhichSetsLatencyAndDelay)
{
    QuorrinSendAudioProcessor p (send1::edition ());
    setValue (p, "gate", -24.0f);
    setValue (p, "bus", 2.0f);
    p.adoptLookaheadMs (200, "test");
    // 200 ms at 48 samples per millisecond is 9600.
    EXPECT_EQ (p.getLatencySamples (), 9600); // 48 kHz while no rate is known

    juce::MemoryBlock state;
    p.getStateInformation (state);
    auto xml = StateBlob::read (state.getData (), (int) state.getSize ());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("lookaheadMs"), 200);
    // One child element for each parameter; the lookahead is an attribute of the root instead.
    EXPECT_EQ (xml->getNumChildElements (), 2);

    QuorrinSendAudioProcessor restored (send1::edition ());
    restored.setStateInformation (state.getData (), (int) state.getSize ());
    EXPECT_FLOAT_EQ (getValue (restored, "gate"), -24.0f);
    EXPECT_FLOAT_EQ (getValue (restored, "bus"), 2.0f);
    EXPECT_EQ (restored.lookaheadMs.load (), 200);
    EXPECT_EQ (restored.getLatencySamples (), 9600);

    // The output follows the reported figure: an impulse leaves 9600 samples later.
    prepare (restored, 48000.0, 512);
    juce::MidiBuffer midi;
    int arrival = -1;
    // Up to 25 blocks of 512, or 12800 samples, leave room beyond the expected 9600. The impulse
    // should come out in block 18 at sample 384, as 18 * 512 + 384 = 9600, and both loops end
    // there. If it never comes, arrival stays -1 and the check fails.
    for (int block = 0; block < 25 && arrival < 0; ++block)
    {
        auto b = constant (2, 512, 0.0f, 0.0f);
        if (block == 0)
            b.setSample (0, 0, 1.0f);
        restored.processBlock (b, midi);
        for (int s = 0; s < 512 && arrival < 0; ++s)
            if (b.getSample (0, s) > 0.5f)
                arrival = block * 512 + s;
    }
    EXPECT_EQ (arrival, 9600);
}

TEST_F (SendFirstEditionTest, AudioPathAllocatesNothingAfterPreparation)
{
    QuorrinSendAudioProcessor p (send1::edition ());
    FixedPlayHead head;
    p.setPlayHead (&head);
    p.adoptLookaheadMs (50, "test");
    setValue (p, "gate", -40.0f);
    prepare (p, 48000.0, 512);

    juce::AudioBuffer<float> big (2, 512), small (2, 64);
    juce::MidiBuffer midi;
    // Created after the buffers and the preparation, so that their allocations are not counted.
    AllocationCounter counter;
    for (int i = 0; i < 200; ++i)
    {
        // Every third block is a short one of 64 samples, so the path also runs with less than the
        // prepared 512.
        auto& b = i % 3 == 0 ? small : big;
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < b.getNumSamples (); ++s)
                b.setSample (ch, s, 0.5f * std::sin (0.01f * (float) (i * 512 + s)));
        head.position += b.getNumSamples ();
        // Blocks 49, 99, 149 and 199 take the bypass path, which must not allocate either.
        if (i % 50 == 49)
            p.processBlockBypassed (b, midi);
        else
            p.processBlock (b, midi);
    }
    EXPECT_EQ (counter.count (), 0);
    // Shows that the loop did real work: 196 of the 200 blocks go through processBlock, and with
    // the bus left at its default they are published from ring 0 on.
    EXPECT_GT (writeCount (p, 0), 150u);
    p.setPlayHead (nullptr);
}
