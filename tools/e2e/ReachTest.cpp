// How far back a Receiver hears a Send, through the real bundles in our host: for every
// lookahead at blocks from 16 to 2048 samples at 44.1 and 96 kHz, the music stays at full depth
// to the end of each word and ducks ahead of it by the lookahead, within one block. Prints the
// figures of every case.

#include "CycleDuet.h"
#include "E2eBundles.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>

// A namespace of its own: the sources of this program compile in batches (unity build).
namespace reach_test
{
struct Config
{
    double rate;
    int block;
};

void PrintTo (const Config& c, std::ostream* os)
{
    *os << c.rate << " Hz, block " << c.block;
}

std::string nameOf (const ::testing::TestParamInfo<Config>& info)
{
    return std::to_string ((int) info.param.rate) + "Hz_block" + std::to_string (info.param.block);
}

const char* const kChoices[] = {"OFF", "50 ms", "100 ms", "200 ms", "500 ms", "1000 ms"};
const int kChoiceMs[] = {0, 50, 100, 200, 500, 1000};
constexpr double kAmountDb = 15.0;

std::unique_ptr<HostedPlugin> load (const juce::File& bundle, const Config& c)
{
    juce::String error;
    auto plugin = E2eBundles::loader ().load (bundle, c.rate, c.block, error);
    EXPECT_NE (plugin, nullptr) << bundle.getFullPathName () << ": " << error;
    return plugin;
}

/** Sets the Receiver's lookahead as a user does with the transport stopped (the host keeps
    calling blocks), then prepares both plug-ins for the next run. */
void chooseLookahead (HostedPlugin& send, HostedPlugin& receiver, int choice, const Config& c,
                      std::int64_t& position)
{
    const int expected = (int) std::llround (kChoiceMs[choice] * 0.001 * c.rate);
    receiver.playHead ().setPlaying (false);
    receiver.setParameterText ("Lookahead", kChoices[choice]);
    juce::AudioBuffer<float> silence (2, c.block);
    MessagePump::runUntilTrue (
        [&]
        {
            silence.clear ();
            receiver.process (silence, position);
            position += c.block;
            return receiver.latencySamples () == expected;
        },
        2000);
    receiver.playHead ().setPlaying (true);
    send.prepare (c.rate, c.block);
    receiver.prepare (c.rate, c.block);
    MessagePump::dispatchPending ();
}

class Reach : public ::testing::TestWithParam<Config>
{
};

TEST_P (Reach, FullDepthToTheEndOfEachWordAndALeadOfTheLookahead)
{
    const auto c = GetParam ();
    // Two 0.6 s words, each preceded by more than the longest lookahead plus a release.
    const CycleDuet duet (c.rate, 5.8, {{1.5, 2.1}, {3.8, 4.4}});
    auto send = load (E2eBundles::sendVst3 (), c);
    auto receiver = load (E2eBundles::receiverVst3 (), c);
    ASSERT_TRUE (send && receiver);
    receiver->setParameterText ("Amount", "15");
    receiver->setParameterText ("Release", "50");

    const double blockSeconds = c.block / c.rate;
    std::int64_t position = 0;
    double onsetOff[2] = {0, 0};

    for (int choice = 0; choice < 6; ++choice)
    {
        SCOPED_TRACE (kChoices[choice]);
        chooseLookahead (*send, *receiver, choice, c, position);
        const int latency = receiver->latencySamples ();
        EXPECT_EQ (latency, (int) std::llround (kChoiceMs[choice] * 0.001 * c.rate)) << "the whole lookahead";

        // Each run on a stretch of the timeline of its own.
        position += 10 * (std::int64_t) c.rate;
        const auto out = duet.render (*send, *receiver, c.block, position, CycleDuet::Order::sendFirst);
        position += duet.numSamples ();

        std::ostringstream figures;
        for (size_t w = 0; w < duet.words ().size (); ++w)
        {
            const auto& word = duet.words ()[w];
            const double atEnd = duet.gainDbAt (out, latency, word.endSeconds - 1.0 / c.rate);
            const double onset = duet.firstTimeBelow (out, latency, word.startSeconds - 1.2, -0.5);
            if (choice == 0)
                onsetOff[w] = onset;
            const double leadMs = (onsetOff[w] - onset) * 1000.0;
            figures << " word " << w + 1 << " gain at its end " << atEnd << " dB, lead " << leadMs << " ms;";

            EXPECT_NEAR (atEnd, -kAmountDb, 1.0) << "word " << w + 1 << " ended with the music let up";
            EXPECT_NEAR (leadMs, kChoiceMs[choice], blockSeconds * 1000.0 + 1.0)
                << "word " << w + 1 << ": the duck leads by the lookahead, within one block";
        }
        std::cout << "[ measured ] " << c.rate << " Hz, block " << c.block << ", lookahead "
                  << kChoices[choice] << ":" << figures.str () << std::endl;
    }
}

INSTANTIATE_TEST_SUITE_P (Hosts, Reach,
                          ::testing::Values (Config{44100, 16}, Config{44100, 64}, Config{44100, 256},
                                             Config{44100, 2048}, Config{96000, 16}, Config{96000, 64},
                                             Config{96000, 256}, Config{96000, 2048}),
                          nameOf);
} // namespace reach_test
