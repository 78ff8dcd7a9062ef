// The delay each bundle applies equals the latency it reports, to the sample, through both
// formats: after a lookahead change with and without a new prepare, after a state restored
// into a fresh instance, and for a Send after it adopts a Receiver's lookahead. The host
// says its transport is stopped while it keeps calling blocks, as most hosts do.

#include "E2eBundles.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

namespace
{
struct Config
{
    bool lv2;
    double rate;
    int maxBlock;
};

void PrintTo (const Config& c, std::ostream* os)
{
    *os << (c.lv2 ? "LV2 " : "VST3 ") << c.rate << " Hz, largest block " << c.maxBlock;
}

std::string nameOf (const ::testing::TestParamInfo<Config>& info)
{
    return std::string (info.param.lv2 ? "Lv2_" : "Vst3_") + std::to_string ((int) info.param.rate) +
           "Hz_block" + std::to_string (info.param.maxBlock);
}

const char* const kChoices[] = {"50 ms", "100 ms", "200 ms", "500 ms", "1000 ms"};
const int kChoiceMs[] = {50, 100, 200, 500, 1000};

/** What a Receiver and a Send report for a lookahead: all of it, at any block size. */
int lookaheadLatency (int ms, const Config& c)
{
    return (int) std::llround (ms * 0.001 * c.rate);
}

std::unique_ptr<HostedPlugin> load (const juce::File& bundle, const Config& c)
{
    juce::String error;
    auto plugin = E2eBundles::loader ().load (bundle, c.rate, c.maxBlock, error);
    EXPECT_NE (plugin, nullptr) << bundle.getFullPathName () << ": " << error;
    if (plugin != nullptr)
        plugin->playHead ().setPlaying (false);
    return plugin;
}

/** A host that keeps running: silent blocks and messages until the plug-in reports the
    latency (LV2 reports it from its blocks), or false after two seconds. */
bool runUntilLatency (HostedPlugin& plugin, int expected, std::int64_t& position)
{
    juce::AudioBuffer<float> silence (2, plugin.maxBlockSize ());
    return MessagePump::runUntilTrue (
               [&]
               {
                   silence.clear ();
                   plugin.process (silence, position);
                   position += silence.getNumSamples ();
                   return plugin.latencySamples () == expected;
               },
               2000) >= 0;
}

/** Feeds an impulse 2000 samples into a render (past any crossfade) and returns how late it
    leaves the plug-in, or -1 when it does not within lengthSamples. The render goes on until
    the impulse is older than the longest lookahead, so a later, longer delay cannot play it
    again. */
int impulseDelay (HostedPlugin& plugin, int lengthSamples, std::int64_t& position)
{
    constexpr int kAt = 2000;
    const int block = plugin.maxBlockSize ();
    const int longest = (int) std::llround (plugin.sampleRate ());
    juce::AudioBuffer<float> buffer (2, block);
    int found = -1;
    for (int pos = 0; pos < std::max (lengthSamples, longest + 1) + kAt; pos += block)
    {
        buffer.clear ();
        if (pos <= kAt && kAt < pos + block)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, kAt - pos, 1.0f);
        plugin.process (buffer, position);
        position += block;
        for (int i = 0; i < block && found < 0; ++i)
            if (std::abs (buffer.getSample (0, i)) > 0.5f)
                found = pos + i - kAt;
    }
    return found;
}

/** A restored copy of a plug-in, kept across choices: a fresh instance the first time. */
struct Restored
{
    std::unique_ptr<HostedPlugin> plugin;
    std::int64_t position = 0;
};

/** With the plug-in reporting `expected`: an impulse shows that delay now, after a new
    prepare, and in a copy that gets its saved state. */
void expectDelayNowAfterPrepareAndRestored (HostedPlugin& plugin, std::int64_t& position, int expected,
                                            const juce::File& bundle, const Config& c, Restored& restored)
{
    EXPECT_EQ (impulseDelay (plugin, expected + 1000, position), expected) << "without a new prepare";

    plugin.prepare (c.rate, c.maxBlock);
    ASSERT_TRUE (runUntilLatency (plugin, expected, position)) << "latency " << plugin.latencySamples ();
    EXPECT_EQ (impulseDelay (plugin, expected + 1000, position), expected) << "after a new prepare";

    // A project reopened: its state restored into an instance that has not played it.
    juce::MemoryBlock state;
    plugin.instance ().getStateInformation (state);
    if (restored.plugin == nullptr)
        restored.plugin = load (bundle, c);
    ASSERT_TRUE (restored.plugin);
    restored.plugin->instance ().setStateInformation (state.getData (), (int) state.getSize ());
    ASSERT_TRUE (runUntilLatency (*restored.plugin, expected, restored.position))
        << "latency " << restored.plugin->latencySamples ();
    EXPECT_EQ (impulseDelay (*restored.plugin, expected + 1000, restored.position), expected)
        << "after a restore";
}

/** Chooses the k-th lookahead above OFF by its normalised value, which both formats map the
    same way. */
void setLookahead (HostedPlugin& receiver, int k)
{
    receiver.setParameterNormalised ("Lookahead", (float) (k + 1) / 5.0f);
}

class ImpulseLatency : public ::testing::TestWithParam<Config>
{
};

TEST_P (ImpulseLatency, ReceiverDelaysByWhatItReports)
{
    const auto c = GetParam ();
    const auto bundle = c.lv2 ? E2eBundles::receiverLv2 () : E2eBundles::receiverVst3 ();
    auto receiver = load (bundle, c);
    ASSERT_TRUE (receiver);
    std::int64_t position = 0;
    ASSERT_TRUE (runUntilLatency (*receiver, 0, position));
    EXPECT_EQ (impulseDelay (*receiver, 1000, position), 0) << "OFF";

    Restored restored;
    for (int k = 0; k < 5; ++k)
    {
        const int expected = lookaheadLatency (kChoiceMs[k], c);
        SCOPED_TRACE (kChoices[k]);

        setLookahead (*receiver, k);
        ASSERT_TRUE (runUntilLatency (*receiver, expected, position))
            << "latency " << receiver->latencySamples ();
        expectDelayNowAfterPrepareAndRestored (*receiver, position, expected, bundle, c, restored);
    }
}

TEST_P (ImpulseLatency, SendDelaysByTheLookaheadItAdopts)
{
    const auto c = GetParam ();
    const auto sendBundle = c.lv2 ? E2eBundles::sendLv2 () : E2eBundles::sendVst3 ();
    auto send = load (sendBundle, c);
    auto receiver = load (c.lv2 ? E2eBundles::receiverLv2 () : E2eBundles::receiverVst3 (), c);
    ASSERT_TRUE (send && receiver);

    // Both play together in real time until each holds its presence entry (the Receiver's
    // timer claims it within a second), then the host stops and keeps calling blocks.
    std::int64_t sendPosition = 0, receiverPosition = 0;
    send->playHead ().setPlaying (true);
    receiver->playHead ().setPlaying (true);
    juce::AudioBuffer<float> block (2, c.maxBlock);
    const auto start = juce::Time::getMillisecondCounter ();
    for (std::int64_t played = 0; played < (std::int64_t) (1.3 * c.rate); played += c.maxBlock)
    {
        block.clear ();
        send->process (block, sendPosition);
        receiver->process (block, receiverPosition);
        sendPosition += c.maxBlock;
        receiverPosition += c.maxBlock;
        const auto due = start + (juce::uint32) (1000.0 * (double) played / c.rate);
        if ((juce::int32) (due - juce::Time::getMillisecondCounter ()) > 0)
            MessagePump::runFor ((int) (due - juce::Time::getMillisecondCounter ()));
    }
    send->playHead ().setPlaying (false);
    receiver->playHead ().setPlaying (false);

    Restored restored;
    for (int k = 0; k < 5; ++k)
    {
        const int expected = lookaheadLatency (kChoiceMs[k], c);
        SCOPED_TRACE (kChoices[k]);

        // The Receiver's lookahead changes while all are stopped: the Send adopts it.
        setLookahead (*receiver, k);
        ASSERT_TRUE (MessagePump::runUntilTrue (
                         [&]
                         {
                             block.clear ();
                             receiver->process (block, receiverPosition);
                             receiverPosition += c.maxBlock;
                             block.clear ();
                             send->process (block, sendPosition);
                             sendPosition += c.maxBlock;
                             return send->latencySamples () == expected;
                         },
                         3000) >= 0)
            << "Send latency " << send->latencySamples ();
        expectDelayNowAfterPrepareAndRestored (*send, sendPosition, expected, sendBundle, c, restored);
    }
}

std::vector<Config> configs ()
{
    std::vector<Config> all;
    for (bool lv2 : {false, true})
        for (double rate : {44100.0, 48000.0, 96000.0})
            for (int maxBlock : {512, 16})
                all.push_back ({lv2, rate, maxBlock});
    return all;
}

INSTANTIATE_TEST_SUITE_P (Hosts, ImpulseLatency, ::testing::ValuesIn (configs ()), nameOf);
} // namespace
