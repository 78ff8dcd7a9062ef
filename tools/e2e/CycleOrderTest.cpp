// A host that runs its tracks on several threads may run the Receiver's block of a cycle before
// or after the Send's. Through the real bundles in our host: the ducked music is the same,
// sample for sample, whichever runs first, and however the order changes from cycle to cycle.

#include "CycleDuet.h"
#include "E2eBundles.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

#include <iostream>

// A namespace of its own: the sources of this program compile in batches (unity build).
namespace cycle_order_test
{
struct Config
{
    const char* name;
    bool firstEdition;
    int block;
};

void PrintTo (const Config& c, std::ostream* os)
{
    *os << c.name;
}

std::string nameOf (const ::testing::TestParamInfo<Config>& param)
{
    return param.param.name;
}

class CycleOrder : public ::testing::TestWithParam<Config>
{
};

TEST_P (CycleOrder, TheDuckedMusicDoesNotDependOnWhichTrackRunsFirst)
{
    const auto c = GetParam ();
    constexpr double kRate = 48000.0;
    const CycleDuet duet (kRate, 3.0, {{0.7, 1.3}, {1.7, 2.0}});

    std::vector<float> outputs[3];
    const CycleDuet::Order orders[] = {CycleDuet::Order::sendFirst, CycleDuet::Order::receiverFirst,
                                       CycleDuet::Order::alternating};
    for (int k = 0; k < 3; ++k)
    {
        juce::String error;
        auto send = E2eBundles::loader ().load (
            c.firstEdition ? E2eBundles::firstSendVst3 () : E2eBundles::sendVst3 (), kRate, c.block, error);
        auto receiver = E2eBundles::loader ().load (c.firstEdition ? E2eBundles::firstReceiverVst3 ()
                                                                   : E2eBundles::receiverVst3 (),
                                                    kRate, c.block, error);
        ASSERT_TRUE (send && receiver) << error;

        // 200 ms chosen while stopped, then prepared: the run starts from a fresh state.
        receiver->playHead ().setPlaying (false);
        receiver->setParameterText ("Lookahead", "200 ms");
        juce::AudioBuffer<float> silence (2, c.block);
        std::int64_t position = 0;
        ASSERT_GE (MessagePump::runUntilTrue (
                       [&]
                       {
                           silence.clear ();
                           receiver->process (silence, position);
                           position += c.block;
                           return receiver->latencySamples () == 9600;
                       },
                       2000),
                   0);
        receiver->playHead ().setPlaying (true);
        send->prepare (kRate, c.block);
        receiver->prepare (kRate, c.block);

        outputs[k] = duet.render (*send, *receiver, c.block, 1'000'000, orders[k]);
        ASSERT_LT (duet.gainDbAt (outputs[k], 9600, 1.25), -14.0) << "it ducked";
    }

    for (int k = 1; k < 3; ++k)
    {
        size_t differing = 0;
        for (size_t i = 0; i < outputs[0].size (); ++i)
            differing += outputs[k][i] != outputs[0][i] ? 1 : 0;
        EXPECT_EQ (differing, 0u) << (k == 1 ? "Receiver first" : "order alternating")
                                  << ": samples that differ from the run with the Send first";
    }
}

INSTANTIATE_TEST_SUITE_P (Hosts, CycleOrder,
                          ::testing::Values (Config{"Edition_II_block1024", false, 1024},
                                             Config{"Edition_II_block64", false, 64},
                                             Config{"FirstEdition_block1024", true, 1024}),
                          nameOf);
} // namespace cycle_order_test
