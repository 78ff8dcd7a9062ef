// A Send in one process and a Receiver in another, over the same timeline, each run by the
// test host program; the ducking must match the one-process result and survive the Send
// starting late, starting early, or dying.

#include "DemoScene.h"
#include "DuckingAnalysis.h"
#include "DuetRenderer.h"
#include "E2eBundles.h"
#include "HostProcess.h"
#include "MessagePump.h"
#include "WavFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
// The gain reduction both processes together should reproduce, rendered here with the default
// settings. The Receiver's latency is passed on so that its output is compared with the music it
// came from. Returns an empty vector when a bundle fails to load, which the caller must test for.
std::vector<double> oneProcessReference (const DemoScene& scene)
{
    DuetRenderer::Settings settings;
    auto send = E2eBundles::load (E2eBundles::sendVst3 (), settings.sendBlock);
    auto receiver = E2eBundles::load (E2eBundles::receiverVst3 (), settings.receiverBlock);
    if (!send || !receiver)
        return {};
    const auto result = DuetRenderer::render (*send, *receiver, scene, settings);
    return DuckingAnalysis::gainReductionDb (scene.music ().getReadPointer (0),
                                             result.ducked.getReadPointer (0), scene.numSamples (),
                                             result.receiverLatency);
}

struct Run
{
    // Gain reduction in dB; stays empty when the recording does not have two channels.
    std::vector<double> gr;
    // sendOk stays false in a run that kills the Send, because only a Send left to finish sets it.
    bool receiverOk = false, sendOk = false;
    juce::String transcript;
};

/** Which bundles the processes load, and whether their host gives timeline positions. */
struct Hosting
{
    const char* name = "Vst3OnTimeline";
    bool lv2 = false;
    bool timeline = true;
};

std::ostream& operator<< (std::ostream& os, const Hosting& h)
{
    return os << h.name;
}

/** Plays the scene with a Send process and a Receiver process; killAtSeconds > 0 kills the
    Send when the timeline reaches it. */
Run playInTwoProcesses (bool receiverFirst, double sendStart, double receiverStart, double stop,
                        double killAtSeconds = 0.0, const Hosting& hosting = {})
{
    const auto dir = juce::File::createTempFile ("quorrin-e2e");
    dir.createDirectory ();
    const auto epochFile = dir.getChildFile ("epoch");
    const auto recording = dir.getChildFile ("receiver.wav");

    // Both processes get the same epoch file and stop time, which puts them on one timeline.
    const juce::StringArray common{"--epoch-file", epochFile.getFullPathName (), "--stop",
                                   juce::String (stop)};
    const auto sendBundle = hosting.lv2 ? E2eBundles::sendLv2 () : E2eBundles::sendVst3 ();
    const auto receiverBundle = hosting.lv2 ? E2eBundles::receiverLv2 () : E2eBundles::receiverVst3 ();
    auto sendArgs = juce::StringArray{"send", "--bundle", sendBundle.getFullPathName (), "--start",
                                      juce::String (sendStart)};
    auto receiverArgs = juce::StringArray{"receive",
                                          "--bundle",
                                          receiverBundle.getFullPathName (),
                                          "--out",
                                          recording.getFullPathName (),
                                          "--start",
                                          juce::String (receiverStart)};
    sendArgs.addArray (common);
    receiverArgs.addArray (common);
    // Both sides lose their positions together, never just one.
    if (!hosting.timeline)
    {
        sendArgs.add ("--no-position");
        receiverArgs.add ("--no-position");
    }

    Run run;
    std::unique_ptr<HostProcess> send, receiver;
    // Waiting for "ready" before launching the other process fixes the load order: the first
    // plug-in is up before the second process exists.
    if (receiverFirst)
    {
        receiver = std::make_unique<HostProcess> (receiverArgs);
        EXPECT_TRUE (receiver->waitForLine ("ready")) << receiver->transcript;
    }
    send = std::make_unique<HostProcess> (sendArgs);
    EXPECT_TRUE (send->waitForLine ("ready")) << send->transcript;
    if (!receiverFirst)
    {
        receiver = std::make_unique<HostProcess> (receiverArgs);
        EXPECT_TRUE (receiver->waitForLine ("ready")) << receiver->transcript;
    }

    // Both loaded: give them one timeline, starting shortly.
    const auto epoch = juce::Time::currentTimeMillis () + 300;
    // Written only after both are ready, and 300 ms ahead, so that neither process is still
    // loading when the timeline begins.
    epochFile.replaceWithText (juce::String (epoch) + ";");

    // The kill follows the wall clock: 5.5 s means 5500 ms after the epoch. The Receiver is left
    // running and is waited for below in either case.
    if (killAtSeconds > 0.0)
    {
        while (juce::Time::currentTimeMillis () < epoch + static_cast<juce::int64> (killAtSeconds * 1000.0))
            juce::Thread::sleep (2);
        EXPECT_TRUE (send->kill ());
    }
    else
    {
        run.sendOk = send->finish (30000);
    }

    run.receiverOk = receiver->finish (30000);
    run.transcript = "send:\n" + send->transcript + "receiver:\n" + receiver->transcript;

    const auto audio = WavFiles::read (recording);
    // The recording holds the Receiver's input in channel 0 and its output in channel 1, so no
    // separate copy of the music is needed. The last argument is the Receiver's start in samples,
    // 0 when it starts with the timeline.
    if (audio.getNumChannels () == 2)
        run.gr = DuckingAnalysis::gainReductionDb (audio.getReadPointer (0), audio.getReadPointer (1),
                                                   audio.getNumSamples (), 0,
                                                   static_cast<int> (receiverStart * DemoScene::kSampleRate));
    // The recording lives in this directory, so it is deleted only after being read.
    dir.deleteRecursively ();
    return run;
}

struct Order
{
    const char* name;
    // The order in which the processes are launched; the two starts below are seconds on the
    // timeline and independent of it.
    bool receiverFirst;
    double sendStart, receiverStart;
};

std::ostream& operator<< (std::ostream& os, const Order& o)
{
    return os << o.name;
}

class TwoProcessDucking : public testing::TestWithParam<Order>
{
};
} // namespace

TEST_P (TwoProcessDucking, MatchesTheOneProcessResult)
{
    const auto order = GetParam ();
    const auto scene = DemoScene::standard ();
    const auto reference = oneProcessReference (scene);
    // Without a reference there is nothing to compare, so this stops before any process is
    // launched.
    ASSERT_FALSE (reference.empty ());

    // The first burst (1.0 to 3.0 s) and its release.
    const auto run = playInTwoProcesses (order.receiverFirst, order.sendStart, order.receiverStart, 4.8);
    ASSERT_TRUE (run.receiverOk) << run.transcript;
    ASSERT_TRUE (run.sendOk) << run.transcript;
    ASSERT_FALSE (run.gr.empty ()) << run.transcript;

    const auto one = DuckingAnalysis::figuresFor (reference, scene, 0);
    const auto two = DuckingAnalysis::figuresFor (run.gr, scene, 0);
    std::cout << "[ measured ] one process: " << one.depthDb << " dB, 90 % after "
              << one.onsetSeconds * 1000.0 << " ms, back after " << one.releaseSeconds * 1000.0 << " ms\n"
              << "[ measured ] two processes (" << order.name << "): " << two.depthDb << " dB, 90 % after "
              << two.onsetSeconds * 1000.0 << " ms, back after " << two.releaseSeconds * 1000.0 << " ms\n";

    // Checked against the set depth as well as the reference, since two equally wrong renders
    // would agree with each other.
    EXPECT_NEAR (two.depthDb, 15.0, 0.5);
    EXPECT_NEAR (two.depthDb, one.depthDb, 0.3);
    EXPECT_NEAR (two.onsetSeconds, one.onsetSeconds, 0.045);
    // The release time is compared only once the music is known to have come back.
    ASSERT_TRUE (two.released);
    EXPECT_NEAR (two.releaseSeconds, one.releaseSeconds, 0.045);
    EXPECT_LE (two.restBeforeDb, 0.3);
    // The comparison skips what the Receiver did not play: it runs from 0.5 s when the Receiver
    // starts there, from 0.1 s when it starts at 0, and ends 0.2 s before the stop.
    EXPECT_LT (
        DuckingAnalysis::largestDifferenceDb (reference, run.gr, std::max (order.receiverStart, 0.1), 4.6),
        1.5);
}

INSTANTIATE_TEST_SUITE_P (StartOrders, TwoProcessDucking,
                          testing::Values (Order{"ReceiverFirst", true, 0.5, 0.0},
                                           Order{"SendFirst", false, 0.0, 0.5}),
                          [] (const auto& row) { return std::string (row.param.name); });

// A fixture of its own, because its rows are Hosting values and not start orders.
class TwoProcessDuckingKill : public testing::TestWithParam<Hosting>
{
};

// On a timeline the dead Send's records fall out of the window; without one the Receiver
// hears its newest record for nine more reads, then silence.
TEST_P (TwoProcessDuckingKill, ReceiverKeepsRunningAndReleasesWhenTheSendDies)
{
    const auto scene = DemoScene::standard ();
    constexpr double killAt = 5.5; // in the middle of the second burst (5.0 to 6.0 s)

    // Stopping at 8.0 s leaves 2.5 s after the kill to watch the music return.
    const auto run = playInTwoProcesses (false, 0.0, 0.0, 8.0, killAt, GetParam ());
    ASSERT_TRUE (run.receiverOk) << run.transcript;
    ASSERT_FALSE (run.gr.empty ()) << run.transcript;

    // The first burst is over before the kill, so it shows that the pair ducked normally.
    EXPECT_NEAR (DuckingAnalysis::figuresFor (run.gr, scene, 0).depthDb, 15.0, 0.5);
    // Requires more than 11.25 dB just before the kill; otherwise the search below could find the
    // music back at once and prove nothing.
    EXPECT_GT (DuckingAnalysis::at (run.gr, killAt - 0.05), 0.75 * 15.0) << "not ducked before the kill";

    // Steps through the analysis windows from the kill on and keeps the first with at most 0.5 dB
    // of reduction. The value stays at -1 when there is none, which the assertion after the loop
    // reports.
    double backAfter = -1.0;
    for (double t = killAt; t < scene.lengthSeconds () - 0.05; t += DuckingAnalysis::kWindowSeconds)
        if (DuckingAnalysis::at (run.gr, t) <= 0.5)
        {
            backAfter = t - killAt;
            break;
        }
    ASSERT_GE (backAfter, 0.0) << "still ducked after the Send died";
    // The music must be back before 7.4 s on the timeline.
    EXPECT_LT (backAfter, 1.9);
    // A late look, 0.2 s before the stop, catches ducking that returns after the first quiet
    // window; the absolute value also catches music left too loud.
    EXPECT_LE (std::abs (DuckingAnalysis::at (run.gr, 7.8)), 0.3);
    std::cout << "[ measured ] " << GetParam ().name << ": Send killed at " << killAt
              << " s, music back within 0.5 dB after " << backAfter * 1000.0 << " ms\n";
}

// The second row changes both the format and the timeline, so a failure there alone does not tell
// which of the two caused it.
INSTANTIATE_TEST_SUITE_P (Hostings, TwoProcessDuckingKill,
                          testing::Values (Hosting{"Vst3OnTimeline", false, true},
                                           Hosting{"Lv2WithoutTimeline", true, false}),
                          [] (const auto& row) { return std::string (row.param.name); });
