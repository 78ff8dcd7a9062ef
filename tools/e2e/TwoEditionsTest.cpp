// Both Receiver editions on one bus under a Send II, from the built bundles: in one host
// process and across processes, with the first edition's own attack law, its settings sync
// kept to its own edition, and each edition's saved state its own.

#include "DemoScene.h"
#include "DuckingAnalysis.h"
#include "E2eBundles.h"
#include "HostProcess.h"
#include "MessagePump.h"
#include "WavFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
constexpr int kBlock = 480;
constexpr double kAttackRampPerSecond = 5.841121495327103;

struct Formats
{
    const char* name;
    bool lv2;
};

std::ostream& operator<< (std::ostream& os, const Formats& f)
{
    return os << f.name;
}

/** Plays the scene's voice through the Send and its music through every Receiver, block by
    block over one timeline; returns each Receiver's output. Paced: blocks follow the wall
    clock from startMs (the sync and run rules need real time); otherwise as fast as it can. */
std::vector<juce::AudioBuffer<float>> playScene (HostedPlugin* send, std::vector<HostedPlugin*> receivers,
                                                 const DemoScene& scene, double stopSeconds, bool paced,
                                                 const std::function<void (double)>& atSeconds = {})
{
    std::vector<juce::AudioBuffer<float>> outputs (receivers.size (),
                                                   juce::AudioBuffer<float> (2, scene.numSamples ()));
    juce::AudioBuffer<float> buffer (2, kBlock);
    const auto start = juce::Time::getMillisecondCounterHiRes ();
    for (int pos = 0; pos + kBlock <= scene.numSamples () && pos < stopSeconds * DemoScene::kSampleRate;
         pos += kBlock)
    {
        if (paced)
            MessagePump::runUntil (static_cast<juce::uint32> (start + pos * 1000.0 / DemoScene::kSampleRate));
        else if (pos % (kBlock * 20) == 0)
            MessagePump::runFor (1);
        if (atSeconds)
            atSeconds (pos / DemoScene::kSampleRate);
        if (send != nullptr)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, scene.voice (), c, pos, kBlock);
            send->process (buffer, pos);
        }
        for (size_t r = 0; r < receivers.size (); ++r)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, scene.music (), c, pos, kBlock);
            receivers[r]->process (buffer, pos);
            for (int c = 0; c < 2; ++c)
                outputs[r].copyFrom (c, pos, buffer, c, 0, kBlock);
        }
    }
    return outputs;
}

std::vector<double> reductionOf (const DemoScene& scene, const juce::AudioBuffer<float>& out)
{
    return DuckingAnalysis::gainReductionDb (scene.music ().getReadPointer (0), out.getReadPointer (0),
                                             scene.numSamples (), 0);
}

/** The first sample the Receiver lowered, from the voice burst's start on. */
int firstDuckedSample (const DemoScene& scene, const juce::AudioBuffer<float>& out, double fromSeconds)
{
    for (int i = static_cast<int> (fromSeconds * DemoScene::kSampleRate); i < out.getNumSamples (); ++i)
    {
        const float in = scene.music ().getSample (0, i);
        if (std::abs (in) > 1.0e-3f && std::abs (out.getSample (0, i)) < std::abs (in) * 0.9999f)
            return i;
    }
    return -1;
}

/** The first edition's gain from the start of an attack ramp: raised cosine over
    5.8411 x attack, then the 5 ms smoother; amount in dB. */
std::vector<double> modelAttackGain (double attackMs, double amountDb, int numSamples)
{
    const double length = static_cast<double> (static_cast<float> (attackMs) * 0.001f) *
                          kAttackRampPerSecond * DemoScene::kSampleRate;
    const double smoothing = 1.0 - std::exp (-1.0 / (0.005 * DemoScene::kSampleRate));
    std::vector<double> gain;
    double smoothed = 0.0;
    for (int i = 1; i <= numSamples; ++i)
    {
        const double ramp =
            i >= length ? 1.0 : 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * i / length);
        smoothed += (ramp - smoothed) * smoothing;
        gain.push_back (std::pow (10.0, -amountDb * smoothed / 20.0));
    }
    return gain;
}

class TwoEditionsInOneProcess : public testing::TestWithParam<Formats>
{
};
} // namespace

TEST_P (TwoEditionsInOneProcess, BothDuckUnderASendIIAndTheFirstEditionAttacksByItsOwnLaw)
{
    const auto formats = GetParam ();
    const auto scene = DemoScene::standard ();
    auto send = E2eBundles::load (formats.lv2 ? E2eBundles::sendLv2 () : E2eBundles::sendVst3 (), kBlock);
    auto second =
        E2eBundles::load (formats.lv2 ? E2eBundles::receiverLv2 () : E2eBundles::receiverVst3 (), kBlock);
    auto first = E2eBundles::load (
        formats.lv2 ? E2eBundles::firstReceiverLv2 () : E2eBundles::firstReceiverVst3 (), kBlock);
    ASSERT_TRUE (send && second && first);
    ASSERT_EQ (first->instance ().getName (), "RECEIVE-Quorrin");

    // One bus: the Send on bus 1, both Receivers reading column 1. A slow attack shows the laws apart.
    send->setParameterNormalised ("Send ", 0.0f);
    for (auto* r : {second.get (), first.get ()})
    {
        r->setParameterNormalised ("Receive ", 0.0f);
        r->setParameterText ("Amount", "12");
        r->setParameterText ("Attack", "200");
    }
    MessagePump::runFor (20);
    ASSERT_EQ (first->parameterNormalised ("Receive "), 0.0f);

    const auto outputs = playScene (send.get (), {second.get (), first.get ()}, scene, 3.0, false);
    const auto secondGr = reductionOf (scene, outputs[0]);
    const auto firstGr = reductionOf (scene, outputs[1]);

    // Both duck the full amount before the burst (1.0 to 3.0 s) ends.
    EXPECT_NEAR (DuckingAnalysis::at (secondGr, 2.9), 12.0, 0.5);
    EXPECT_NEAR (DuckingAnalysis::at (firstGr, 2.9), 12.0, 0.5);
    EXPECT_LT (DuckingAnalysis::at (firstGr, 0.9), 0.1);

    // The first edition: 200 ms x 5.84 = 1.17 s of raised cosine from the block that saw the
    // voice. Its first samples lower the music by far less than a float shows, so the ramp's
    // start is the block boundary, shortly before the first lowered sample, that fits.
    const int firstLowered = firstDuckedSample (scene, outputs[1], 0.9);
    ASSERT_GT (firstLowered, 0);
    const int span = static_cast<int> (1.3 * DemoScene::kSampleRate);
    const auto model = modelAttackGain (200.0, 12.0, span);
    auto worstFrom = [&] (int onset)
    {
        double worst = 0.0;
        for (int i = 0; i < span && onset + i < scene.numSamples (); ++i)
        {
            const float in = scene.music ().getSample (0, onset + i);
            if (std::abs (in) > 0.01f)
                worst =
                    std::max (worst, std::abs (outputs[1].getSample (0, onset + i) / in - model[(size_t) i]));
        }
        return worst;
    };
    int onset = firstLowered / kBlock * kBlock;
    double worst = worstFrom (onset);
    for (int candidate = onset - kBlock; candidate >= firstLowered - 40 * kBlock && candidate >= 0;
         candidate -= kBlock)
        if (const double w = worstFrom (candidate); w < worst)
        {
            worst = w;
            onset = candidate;
        }
    EXPECT_LT (worst, 1.0e-4) << "largest gain difference from the model, ramp from sample " << onset;
    EXPECT_GE (onset, static_cast<int> (1.0 * DemoScene::kSampleRate) - kBlock) << "ramp before the voice";

    // Receiver II bends its ramp above 70 ms: halfway down well before the first edition.
    const double halfSecond = DuckingAnalysis::at (secondGr, onset / DemoScene::kSampleRate + 0.35);
    const double halfFirst = DuckingAnalysis::at (firstGr, onset / DemoScene::kSampleRate + 0.35);
    EXPECT_GT (halfSecond, halfFirst + 2.0);
}

INSTANTIATE_TEST_SUITE_P (Formats, TwoEditionsInOneProcess,
                          testing::Values (Formats{"Vst3", false}, Formats{"Lv2", true}));

TEST (TwoEditions, EachSavedStateReturnsToItsOwnEditionOnly)
{
    // A host keeps each state under the plug-in's identity: the editions must not share one.
    juce::PluginDescription firstDescription, secondDescription;
    juce::String error;
    ASSERT_TRUE (E2eBundles::loader ().describe (E2eBundles::firstReceiverVst3 (), firstDescription, error))
        << error;
    ASSERT_TRUE (E2eBundles::loader ().describe (E2eBundles::receiverVst3 (), secondDescription, error))
        << error;
    EXPECT_NE (firstDescription.createIdentifierString (), secondDescription.createIdentifierString ());
    EXPECT_NE (firstDescription.uniqueId, secondDescription.uniqueId);
    EXPECT_EQ (firstDescription.name, "RECEIVE-Quorrin");

    auto first = E2eBundles::load (E2eBundles::firstReceiverVst3 (), kBlock);
    auto second = E2eBundles::load (E2eBundles::receiverVst3 (), kBlock);
    ASSERT_TRUE (first && second);
    first->setParameterText ("Attack", "300");
    second->setParameterText ("Attack", "20");
    second->setParameterNormalised ("EQ Carve", 1.0f);
    MessagePump::runFor (20);

    // The first edition's state holds its eight parameters and none of the carve.
    const auto firstText = first->savedStateText ();
    EXPECT_TRUE (firstText.contains ("attack")) << firstText;
    EXPECT_FALSE (firstText.contains ("eq_carve")) << firstText;
    EXPECT_TRUE (second->savedStateText ().contains ("eq_carve"));

    juce::MemoryBlock firstState, secondState;
    first->instance ().getStateInformation (firstState);
    second->instance ().getStateInformation (secondState);

    // A reopened project: each edition's fresh instance takes its own state back.
    auto firstAgain = E2eBundles::load (E2eBundles::firstReceiverVst3 (), kBlock);
    auto secondAgain = E2eBundles::load (E2eBundles::receiverVst3 (), kBlock);
    ASSERT_TRUE (firstAgain && secondAgain);
    firstAgain->instance ().setStateInformation (firstState.getData (),
                                                 static_cast<int> (firstState.getSize ()));
    secondAgain->instance ().setStateInformation (secondState.getData (),
                                                  static_cast<int> (secondState.getSize ()));
    MessagePump::runFor (20);
    EXPECT_NEAR (firstAgain->parameterText ("Attack").getDoubleValue (), 300.0, 0.5);
    EXPECT_NEAR (secondAgain->parameterText ("Attack").getDoubleValue (), 20.0, 0.5);
    EXPECT_EQ (secondAgain->parameterNormalised ("EQ Carve"), 1.0f);
}

TEST (TwoEditions, InTwoProcessesBothDuckAndFirstEditionSyncStaysWithItsOwnEdition)
{
    const auto scene = DemoScene::standard ();
    const auto dir = juce::File::createTempFile ("quorrin-editions");
    dir.createDirectory ();
    const auto epochFile = dir.getChildFile ("epoch");
    const auto recording = dir.getChildFile ("first.wav");
    const double stop = 4.0;
    const juce::StringArray common{"--epoch-file", epochFile.getFullPathName (), "--stop",
                                   juce::String (stop)};

    // Another process: a first-edition Receiver with sync on, and a Send II.
    auto receiverArgs = juce::StringArray{"receive",
                                          "--bundle",
                                          E2eBundles::firstReceiverVst3 ().getFullPathName (),
                                          "--out",
                                          recording.getFullPathName (),
                                          "--amount",
                                          "12",
                                          "--sync"};
    receiverArgs.addArray (common);
    auto sendArgs = juce::StringArray{"send", "--bundle", E2eBundles::sendVst3 ().getFullPathName ()};
    sendArgs.addArray (common);
    HostProcess otherFirst (receiverArgs);
    ASSERT_TRUE (otherFirst.started && otherFirst.waitForLine ("ready")) << otherFirst.transcript;
    HostProcess sendProgram (sendArgs);
    ASSERT_TRUE (sendProgram.started && sendProgram.waitForLine ("ready")) << sendProgram.transcript;

    // This process: a first-edition Receiver and a Receiver II, both with sync on.
    auto first = E2eBundles::load (E2eBundles::firstReceiverVst3 (), kBlock);
    auto second = E2eBundles::load (E2eBundles::receiverVst3 (), kBlock);
    ASSERT_TRUE (first && second);
    for (auto* r : {first.get (), second.get ()})
    {
        r->setParameterNormalised ("Receive ", 0.0f);
        r->setParameterText ("Amount", "12");
        r->setParameterNormalised ("Sync Parameters", 1.0f);
    }
    MessagePump::runFor (20);

    // One timeline for all, starting shortly; this process plays in real time as the others do.
    const auto epoch = juce::Time::currentTimeMillis () + 300;
    epochFile.replaceWithText (juce::String (epoch) + ";");
    while (juce::Time::currentTimeMillis () < epoch)
        MessagePump::runFor (2);

    bool changed = false;
    const auto outputs = playScene (nullptr, {first.get (), second.get ()}, scene, stop, true,
                                    [&] (double seconds)
                                    {
                                        // Both sides seen playing by a sync tick first.
                                        if (!changed && seconds >= 1.5)
                                        {
                                            changed = true;
                                            second->setParameterText ("Attack", "30");
                                            first->setParameterText ("Attack", "250");
                                        }
                                    });

    ASSERT_TRUE (otherFirst.waitForLine ("attack")) << otherFirst.transcript;
    const auto settled = otherFirst.transcript.fromLastOccurrenceOf ("attack ", false, false);
    EXPECT_NEAR (settled.getDoubleValue (), 250.0, 0.5) << otherFirst.transcript;
    // Neither edition took the other's value.
    EXPECT_NEAR (first->parameterText ("Attack").getDoubleValue (), 250.0, 0.5);
    EXPECT_NEAR (second->parameterText ("Attack").getDoubleValue (), 30.0, 0.5);

    // All three Receivers ducked under the one Send, in whichever process they ran.
    EXPECT_GT (DuckingAnalysis::at (reductionOf (scene, outputs[0]), 2.5), 10.0);
    EXPECT_GT (DuckingAnalysis::at (reductionOf (scene, outputs[1]), 2.5), 10.0);
    const auto audio = WavFiles::read (recording);
    ASSERT_EQ (audio.getNumChannels (), 2);
    const auto otherGr = DuckingAnalysis::gainReductionDb (audio.getReadPointer (0), audio.getReadPointer (1),
                                                           audio.getNumSamples (), 0, 0);
    EXPECT_GT (DuckingAnalysis::at (otherGr, 2.5), 10.0) << otherFirst.transcript;
    dir.deleteRecursively ();
}
