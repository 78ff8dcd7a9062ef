// All four plug-ins on one bus: each Receiver edition ducks under each Send edition, and both
// Send editions adopt the largest lookahead of the Receivers of both editions that ran with
// them, reporting it as latency equal to their delay. In one process and across processes.

#include "DemoScene.h"
#include "DuckingAnalysis.h"
#include "DuetRenderer.h"
#include "E2eBundles.h"
#include "HostProcess.h"
#include "ImpulseProbe.h"
#include "MessagePump.h"
#include "WavFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
enum class Edition
{
    second,
    first
};

juce::File sendBundle (Edition e, bool lv2)
{
    if (e == Edition::second)
        return lv2 ? E2eBundles::sendLv2 () : E2eBundles::sendVst3 ();
    return lv2 ? E2eBundles::firstSendLv2 () : E2eBundles::firstSendVst3 ();
}

juce::File receiverBundle (Edition e, bool lv2)
{
    if (e == Edition::second)
        return lv2 ? E2eBundles::receiverLv2 () : E2eBundles::receiverVst3 ();
    return lv2 ? E2eBundles::firstReceiverLv2 () : E2eBundles::firstReceiverVst3 ();
}

struct Pair
{
    const char* name;
    Edition send, receiver;
};

// GoogleTest prints a parameter through this operator; without it a failure message would show the
// raw bytes of the struct.
std::ostream& operator<< (std::ostream& os, const Pair& p)
{
    return os << p.name;
}

// One list for both parameterised suites, so the same four combinations run within one process and
// across two.
const auto pairs = testing::Values (Pair{"SendIIReceiverII", Edition::second, Edition::second},
                                    Pair{"SendIReceiverII", Edition::first, Edition::second},
                                    Pair{"SendIIReceiverI", Edition::second, Edition::first},
                                    Pair{"SendIReceiverI", Edition::first, Edition::first});

// GoogleTest builds the test's name from this text, so the names in the list must be unique and
// hold only letters and digits.
std::string pairName (const testing::TestParamInfo<Pair>& info)
{
    return info.param.name;
}

// Both the amount the Receivers are set to and the depth the measurements are compared with, so
// the two cannot drift apart.
constexpr double kAmountDb = 12.0;

class FourPluginsOneProcess : public testing::TestWithParam<Pair>
{
};

class FourPluginsTwoProcesses : public testing::TestWithParam<Pair>
{
};

/** Plays every plug-in over the same timeline in real time, as one host with four tracks:
    the Sends on the voice, the Receivers on the music, blocks of 480. */
void playTogether (const std::vector<HostedPlugin*>& sends, const std::vector<HostedPlugin*>& receivers,
                   const DemoScene& scene, double seconds)
{
    constexpr int block = 480;
    juce::AudioBuffer<float> buffer (2, block);
    const auto start = juce::Time::getMillisecondCounterHiRes ();
    // Only whole blocks are played: at 48 kHz, 1.6 s are 76800 samples, or 160 blocks of 480. The
    // scene must be at least that long, as the copies below read it without a check.
    for (int pos = 0; pos + block <= static_cast<int> (seconds * DemoScene::kSampleRate); pos += block)
    {
        // In each cycle the Sends run before the Receivers, at the same position. The one buffer
        // is filled afresh for each plug-in, so none of them hears what another left in it.
        for (auto* send : sends)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, scene.voice (), c, pos, block);
            send->process (buffer, pos);
        }
        for (auto* receiver : receivers)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, scene.music (), c, pos, block);
            receiver->process (buffer, pos);
        }
        // Due times count from the start of playback, not from the previous block, so a slow block
        // does not shift the later ones. The block at 480 is due to end 20 ms after the start;
        // when that time has already passed, the wait is 0.
        const auto due = start + 1000.0 * (pos + block) / DemoScene::kSampleRate;
        MessagePump::runFor (
            juce::jmax (0, static_cast<int> (due - juce::Time::getMillisecondCounterHiRes ())));
    }
}

/** A player process of the test host on a shared timeline. */
struct Player
{
    bool isSend;
    juce::File bundle;
    juce::String lookahead; // Receivers: the "Lookahead" text, empty for the default
    juce::File recording;   // Receivers
    // Empty until playInProcesses starts the player. It stays here so the test can go on reading
    // the output; if the test gives up early, destroying the player kills a process still running.
    std::unique_ptr<HostProcess> process;
};

/** Starts every player, gives them one timeline once all are ready, and waits for them.
    Sends linger to adopt a lookahead and report it; Receivers stay until then. */
bool playInProcesses (std::vector<Player>& players, const juce::File& dir, double stopSeconds)
{
    const auto epochFile = dir.getChildFile ("epoch");
    const juce::StringArray common{"--epoch-file", epochFile.getFullPathName (), "--stop",
                                   juce::String (stopSeconds)};
    // Players start one by one in the order of the list, each having printed "ready" before the
    // next is launched. If one ends without that line, its transcript becomes the failure message
    // and the epoch is not written.
    for (auto& p : players)
    {
        juce::StringArray args{p.isSend ? "send" : "receive", "--bundle", p.bundle.getFullPathName (),
                               "--linger-ms", p.isSend ? "3000" : "1500"};
        if (!p.isSend)
            args.addArray ({"--out", p.recording.getFullPathName (), "--amount", juce::String (kAmountDb)});
        if (p.lookahead.isNotEmpty ())
            args.addArray ({"--lookahead", p.lookahead});
        args.addArray (common);
        p.process = std::make_unique<HostProcess> (args);
        if (!p.process->waitForLine ("ready"))
        {
            ADD_FAILURE () << p.process->transcript;
            return false;
        }
    }
    // The common start lies 300 ms ahead, which leaves each process time to find the file before
    // the timeline begins. The function returns right after this write, while the players are
    // still running; callers follow them with waitForLine and finish.
    epochFile.replaceWithText (juce::String (juce::Time::currentTimeMillis () + 300) + ";");
    return true;
}

/** The music's reduction in a Receiver's recording, its reported latency taken from its last line. */
std::vector<double> reductionOf (Player& receiver)
{
    // The recording is read only after the player has said "done". An empty result stands for a
    // missing line or a file that does not have two channels, and callers check for it before
    // taking figures.
    if (!receiver.process->waitForLine ("done"))
        return {};
    const auto words = juce::StringArray::fromTokens (receiver.process->lastLine, " ", "");
    // The latency is the third word of the line; with fewer words it counts as 0, and the analysis
    // then assumes no delay.
    const int latency = words.size () > 2 ? words[2].getIntValue () : 0;
    const auto audio = WavFiles::read (receiver.recording);
    if (audio.getNumChannels () != 2)
        return {};
    // Channel 0 is the untouched music and channel 1 the ducked output, so one file carries both
    // sides of the comparison.
    return DuckingAnalysis::gainReductionDb (audio.getReadPointer (0), audio.getReadPointer (1),
                                             audio.getNumSamples (), latency);
}

// Takes the number behind the first space, so "latency 9600" gives 9600. Returns -1 when the
// output ends before such a line, which no expected value here equals.
int numberAfter (HostProcess& process, const juce::String& word)
{
    if (!process.waitForLine (word))
        return -1;
    return process.lastLine.fromFirstOccurrenceOf (" ", false, false).getIntValue ();
}
} // namespace

TEST_P (FourPluginsOneProcess, ReceiverDucksUnderTheSend)
{
    const auto pair = GetParam ();

    const auto scene = DemoScene::standard ();
    DuetRenderer::Settings settings;
    auto send = E2eBundles::load (sendBundle (pair.send, false), settings.sendBlock);
    auto receiver = E2eBundles::load (receiverBundle (pair.receiver, false), settings.receiverBlock);
    ASSERT_TRUE (send && receiver);
    receiver->setParameterText ("Amount", juce::String (kAmountDb));
    MessagePump::runFor (20);

    const auto result = DuetRenderer::render (*send, *receiver, scene, settings);
    // The gain is found by comparing the scene's own music with the Receiver's output, the latency
    // passed along so that matching samples are compared.
    const auto gr =
        DuckingAnalysis::gainReductionDb (scene.music ().getReadPointer (0), result.ducked.getReadPointer (0),
                                          scene.numSamples (), result.receiverLatency);
    for (size_t b = 0; b < scene.bursts ().size (); ++b)
    {
        const auto f = DuckingAnalysis::figuresFor (gr, scene, b);
        // With 12 dB set, a depth from 11.5 to 12.5 dB passes. The other two checks make sure the
        // gain was at rest before the burst and came back after it, so a constant reduction would
        // not pass.
        EXPECT_NEAR (f.depthDb, kAmountDb, 0.5) << "burst " << b;
        EXPECT_LE (f.restBeforeDb, 0.3) << "burst " << b;
        EXPECT_TRUE (f.released) << "burst " << b;
    }
}

INSTANTIATE_TEST_SUITE_P (Editions, FourPluginsOneProcess, pairs, pairName);

TEST (FourPluginsOneProcessLookahead, BothSendsAdoptTheLargestLookaheadOfBothReceivers)
{
    const auto scene = DemoScene::standard ();
    std::vector<std::unique_ptr<HostedPlugin>> sends, receivers;
    // Index 0 is the second edition and index 1 the first, in both lists; the lookaheads below
    // rely on this order.
    for (auto e : {Edition::second, Edition::first})
    {
        sends.push_back (E2eBundles::load (sendBundle (e, false), 480));
        receivers.push_back (E2eBundles::load (receiverBundle (e, false), 480));
    }
    for (const auto& p : sends)
        ASSERT_TRUE (p);
    for (const auto& p : receivers)
        ASSERT_TRUE (p);

    // The largest lookahead is the first edition's: Send II follows a Receiver of the other
    // edition.
    receivers[0]->setParameterText ("Lookahead", "100 ms");
    receivers[1]->setParameterText ("Lookahead", "200 ms");
    MessagePump::runFor (50);

    // 1.6 s together: every Receiver's one-second timer has claimed its presence entry.
    std::vector<HostedPlugin*> sendPlayers, receiverPlayers;
    for (auto& p : sends)
        sendPlayers.push_back (p.get ());
    for (auto& p : receivers)
        receiverPlayers.push_back (p.get ());
    playTogether (sendPlayers, receiverPlayers, scene, 1.6);
    // Checked straight after the last block, before messages are pumped again: a Send must keep
    // its latency while blocks are running, even though larger lookaheads are already known on the
    // bus.
    for (auto& send : sends)
        EXPECT_EQ (send->latencySamples (), 0) << "adopted while playing";

    for (auto& send : sends)
    {
        SCOPED_TRACE (send->instance ().getName ().toStdString ());
        // No blocks run from here on, only messages, and now the Sends must adopt the lookahead.
        // 200 ms at 48 kHz are 9600 samples; 4800 would mean that a Send followed the 100 ms
        // Receiver instead. A negative result means the 2 s ran out.
        EXPECT_GE (MessagePump::runUntilTrue ([&] { return send->latencySamples () == 9600; }, 2000), 0)
            << "latency " << send->latencySamples ();
        EXPECT_TRUE (send->savedStateText ().contains ("lookaheadMs=\"200\""));
    }

    // Played again, each Send's output is late by what the host is told.
    for (auto& send : sends)
    {
        // Prepared again before measuring, as a host does when it restarts playback after a
        // latency change. The impulse then shows the real delay, which must match the reported
        // figure exactly.
        send->prepare (DemoScene::kSampleRate, 480);
        MessagePump::runFor (20);
        EXPECT_EQ (ImpulseProbe::delayOf (*send, 20000), send->latencySamples ())
            << send->instance ().getName ();
    }
}

TEST_P (FourPluginsTwoProcesses, ReceiverDucksUnderTheSendOfAnotherProcess)
{
    const auto pair = GetParam ();

    const auto dir = juce::File::createTempFile ("quorrin-e2e-four");
    ASSERT_TRUE (dir.createDirectory ());
    std::vector<Player> players;
    // The Receiver is first in the list, so it is ready before the Send starts, and index 0 below
    // refers to it.
    players.push_back ({false, receiverBundle (pair.receiver, true), {}, dir.getChildFile ("r.wav"), {}});
    players.push_back ({true, sendBundle (pair.send, true), {}, {}, {}});
    ASSERT_TRUE (playInProcesses (players, dir, 4.8));

    // Must come before finish, which reads all remaining output and would leave no "done" line to
    // wait for.
    const auto gr = reductionOf (players[0]);
    ASSERT_FALSE (gr.empty ()) << players[0].process->transcript;
    const auto f = DuckingAnalysis::figuresFor (gr, DemoScene::standard (), 0);
    EXPECT_NEAR (f.depthDb, kAmountDb, 0.5);
    EXPECT_LE (f.restBeforeDb, 0.3);
    EXPECT_TRUE (f.released);
    for (auto& p : players)
        EXPECT_TRUE (p.process->finish (20000)) << p.process->transcript;
    // Deleted only once the recording has been analysed and the players have been waited for; an
    // assertion that fails earlier leaves the folder behind.
    dir.deleteRecursively ();
}

INSTANTIATE_TEST_SUITE_P (Editions, FourPluginsTwoProcesses, pairs, pairName);

TEST (FourPluginsInFourProcesses, BothSendsAdoptTheLargestLookaheadAndReportItAsTheirDelay)
{
    // VST3: JUCE's LV2 host takes no parameter text and shows a latency only after a block.

    const auto dir = juce::File::createTempFile ("quorrin-e2e-four");
    ASSERT_TRUE (dir.createDirectory ());
    std::vector<Player> players;
    // Receivers take indices 0 and 1, Sends 2 and 3, and the loops below pick them by these
    // numbers. Only the first edition asks for 200 ms, so the second edition's Send has to follow
    // a Receiver of the other edition in another process.
    players.push_back (
        {false, receiverBundle (Edition::second, false), "100 ms", dir.getChildFile ("r2.wav"), {}});
    players.push_back (
        {false, receiverBundle (Edition::first, false), "200 ms", dir.getChildFile ("r1.wav"), {}});
    players.push_back ({true, sendBundle (Edition::second, false), {}, {}, {}});
    players.push_back ({true, sendBundle (Edition::first, false), {}, {}, {}});
    ASSERT_TRUE (playInProcesses (players, dir, 3.5));

    for (int i : {2, 3})
    {
        auto& send = *players[(size_t) i].process;
        // Lines are consumed as they are read, so the two numbers must be asked for in the order
        // the player prints them: latency, then delay. Both must be 9600, the 200 ms at 48 kHz.
        EXPECT_EQ (numberAfter (send, "latency"), 9600) << send.transcript;
        EXPECT_EQ (numberAfter (send, "delay"), 9600) << send.transcript;
    }
    for (int i : {0, 1})
    {
        const auto gr = reductionOf (players[(size_t) i]);
        ASSERT_FALSE (gr.empty ()) << players[(size_t) i].process->transcript;
        // A looser bound than in the pair tests: any depth above 11 dB in the first burst shows
        // that this Receiver ducked while two Sends played the voice on the bus.
        EXPECT_GT (DuckingAnalysis::figuresFor (gr, DemoScene::standard (), 0).depthDb, kAmountDb - 1.0)
            << players[(size_t) i].bundle.getFileName ();
    }
    for (auto& p : players)
        EXPECT_TRUE (p.process->finish (20000)) << p.process->transcript;
    dir.deleteRecursively ();
}
