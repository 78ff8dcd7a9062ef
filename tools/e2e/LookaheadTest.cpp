// Lookahead agreement through real bundles: a Receiver at 200 ms and a Send play together
// in real time and stop; the Send adopts the Receiver's lookahead and the latency figures
// the host sees follow the plug-ins' rules.

#include "DemoScene.h"
#include "DuetRenderer.h"
#include "E2eBundles.h"
#include "ImpulseProbe.h"
#include "MessagePump.h"
#include "SharedBusView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace
{
int impulseDelay (HostedPlugin& plugin, int lengthSamples)
{
    return ImpulseProbe::delayOf (plugin, lengthSamples);
}
} // namespace

TEST (Lookahead, ReceiverLatencyFollowsItsLookaheadAtAnyBlockSize)
{
    auto receiver = E2eBundles::load (E2eBundles::receiverVst3 (), 480);
    ASSERT_TRUE (receiver);
    EXPECT_EQ (receiver->latencySamples (), 0) << "lookahead OFF by default";

    // Changed while no block has run: the new figure is reported at once.
    receiver->setParameterText ("Lookahead", "200 ms");
    EXPECT_GE (MessagePump::runUntilTrue ([&] { return receiver->latencySamples () == 9600; }, 1000), 0)
        << "latency " << receiver->latencySamples ();

    // prepareToPlay delays by the whole lookahead, also at the smallest blocks.
    struct Case
    {
        int maxBlock, expected;
    };
    for (const auto& c : {Case{16, 9600}, Case{1, 9600}, Case{480, 9600}})
    {
        receiver->prepare (DemoScene::kSampleRate, c.maxBlock);
        EXPECT_GE (
            MessagePump::runUntilTrue ([&] { return receiver->latencySamples () == c.expected; }, 1000), 0)
            << "max block " << c.maxBlock << ": latency " << receiver->latencySamples ();
    }
    EXPECT_EQ (impulseDelay (*receiver, 20000), 9600);

    // Changed while blocks arrive: latency and delay stay until the next prepareToPlay.
    receiver->setParameterText ("Lookahead", "100 ms");
    impulseDelay (*receiver, 2000);
    MessagePump::runFor (100);
    EXPECT_EQ (receiver->latencySamples (), 9600);
    receiver->prepare (DemoScene::kSampleRate, 480);
    EXPECT_GE (MessagePump::runUntilTrue ([&] { return receiver->latencySamples () == 4800; }, 1000), 0);
    EXPECT_EQ (impulseDelay (*receiver, 20000), 4800);
}

TEST (Lookahead, SendAdoptsTheReceiversLookaheadAfterPlayingWithIt)
{
    const auto scene = DemoScene::standard ();
    DuetRenderer::Settings settings;
    settings.paced = true;

    auto send = E2eBundles::load (E2eBundles::sendVst3 (), settings.sendBlock);
    auto receiver = E2eBundles::load (E2eBundles::receiverVst3 (), settings.receiverBlock);
    ASSERT_TRUE (send && receiver);
    EXPECT_EQ (send->latencySamples (), 0);

    // Set while stopped (reported at once), then prepared: the delay line takes it.
    receiver->setParameterText ("Lookahead", "200 ms");
    ASSERT_GE (MessagePump::runUntilTrue ([&] { return receiver->latencySamples () == 9600; }, 1000), 0);
    receiver->prepare (DemoScene::kSampleRate, settings.receiverBlock);

    // Play together in real time for 1.6 s: long enough for both to hold presence entries
    // (the Receiver's timer ticks every second). While blocks arrive nothing is adopted.
    DuetRenderer::render (*send, *receiver, scene, settings, 0,
                          static_cast<int> (1.6 * DemoScene::kSampleRate));
    EXPECT_EQ (send->latencySamples (), 0) << "adopted while playing";

    // Stopped: the Send's 250 ms timer adopts 200 ms and reports it as latency at once. (How
    // long after its last block is for the unit tests, on their clocks: the paced render ran
    // the Send up to a few blocks ahead of the Receiver.)
    const int tookMs = MessagePump::runUntilTrue ([&] { return send->latencySamples () == 9600; }, 2000);
    ASSERT_GE (tookMs, 0) << "Send latency " << send->latencySamples ();
    std::cout << "[ measured ] Send adopted 200 ms " << tookMs << " ms after the transport stopped\n";

    // The presence table shows both at 200 ms with overlapping runs: the Receiver's Sends are
    // in sync. (The Receiver shows that verdict only in its editor; the host sees the table.)
    const auto table = SharedBusView::presence ();
    const auto now = juce::Time::currentTimeMillis ();
    std::vector<SharedBusView::Presence> receivers, sends;
    for (const auto& e : table)
        if (now - e.lastBlockMs < 5000)
            (e.kind == 1 ? receivers : sends).push_back (e);
    ASSERT_EQ (receivers.size (), 1u);
    ASSERT_EQ (sends.size (), 1u);
    EXPECT_EQ (receivers[0].lookaheadMs, 200);
    EXPECT_EQ (sends[0].lookaheadMs, 200);
    EXPECT_TRUE (SharedBusView::runsOverlap (receivers[0], sends[0]));
    EXPECT_EQ (SharedBusView::sendsInSyncWith (receivers[0], table), std::optional<bool> (true));

    // The delay follows the reported latency from the next block on (after a short
    // crossfade), and the next prepareToPlay keeps it.
    juce::AudioBuffer<float> silence (2, send->maxBlockSize ());
    silence.clear ();
    send->process (silence, 0);
    EXPECT_EQ (impulseDelay (*send, 20000), 9600);
    send->prepare (DemoScene::kSampleRate, settings.sendBlock);
    MessagePump::runFor (50);
    EXPECT_EQ (send->latencySamples (), 9600);
    EXPECT_EQ (impulseDelay (*send, 20000), 9600);

    // Its saved state carries the adopted lookahead.
    const auto state = send->savedStateText ();
    EXPECT_TRUE (state.contains ("lookaheadMs=\"200\"")) << state;
}

TEST (Lookahead, RestoredReceiverReportsItsLookaheadAtOnceWhileStopped)
{
    auto saved = E2eBundles::load (E2eBundles::receiverVst3 (), 480);
    ASSERT_TRUE (saved);
    saved->setParameterText ("Lookahead", "500 ms");
    ASSERT_GE (MessagePump::runUntilTrue ([&] { return saved->latencySamples () == 24000; }, 1000), 0);
    juce::MemoryBlock state;
    saved->instance ().getStateInformation (state);

    // A project reopened: a new instance, its state restored before it plays.
    auto restored = E2eBundles::load (E2eBundles::receiverVst3 (), 480);
    ASSERT_TRUE (restored);
    ASSERT_EQ (restored->latencySamples (), 0);
    restored->instance ().setStateInformation (state.getData (), static_cast<int> (state.getSize ()));
    EXPECT_GE (MessagePump::runUntilTrue ([&] { return restored->latencySamples () == 24000; }, 1000), 0)
        << "latency " << restored->latencySamples ();
    EXPECT_EQ (restored->parameterText ("Lookahead"), "500 ms");
}
