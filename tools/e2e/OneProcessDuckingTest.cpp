// A Send on a voice and a Receiver on a music bed, both loaded from the built bundles into
// one host process, ducking through the shared-memory bus.

#include "DemoScene.h"
#include "DuckingAnalysis.h"
#include "DuetRenderer.h"
#include "E2eBundles.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct Row
{
    const char* name;
    bool lv2;
    bool timeline; // false: the host gives no timeline position
};

std::ostream& operator<< (std::ostream& os, const Row& r)
{
    return os << r.name;
}

class OneProcessDucking : public testing::TestWithParam<Row>
{
};

// Release at 400 ms lasts about 1.48 s along its curve; attack at 70 ms about 0.41 s.
void expectDucksLikeTheEnvelope (const std::vector<double>& gr, const DemoScene& scene, double amountDb)
{
    for (size_t b = 0; b < scene.bursts ().size (); ++b)
    {
        SCOPED_TRACE ("voice burst " + std::to_string (b));
        const auto f = DuckingAnalysis::figuresFor (gr, scene, b);
        const auto end = scene.bursts ()[b].endSeconds;

        EXPECT_NEAR (f.depthDb, amountDb, 0.5);
        EXPECT_LE (f.restBeforeDb, 0.3) << "music lowered before the voice";
        EXPECT_GT (f.onsetSeconds, 0.1);
        EXPECT_LT (f.onsetSeconds, 0.6);
        ASSERT_TRUE (f.released) << "music never came back";
        EXPECT_GT (f.releaseSeconds, 0.6);
        EXPECT_LT (f.releaseSeconds, 1.8);

        // On its way back, not a step: partway up 0.3 s after the voice, and never rising.
        const auto midway = DuckingAnalysis::at (gr, end + 0.3);
        EXPECT_GT (midway, 0.1 * f.depthDb);
        EXPECT_LT (midway, 0.95 * f.depthDb);
        for (double t = end + 0.1; t < end + f.releaseSeconds; t += DuckingAnalysis::kWindowSeconds)
            EXPECT_LE (DuckingAnalysis::at (gr, t + DuckingAnalysis::kWindowSeconds),
                       DuckingAnalysis::at (gr, t) + 0.3)
                << "at " << t << " s";
    }
}
} // namespace

TEST_P (OneProcessDucking, LowersTheMusicByAmountUnderTheVoiceAndReleasesAfter)
{
    const auto row = GetParam ();
    const auto scene = DemoScene::standard ();
    DuetRenderer::Settings settings; // the Send plays blocks of 256, the Receiver of 480

    auto send =
        E2eBundles::load (row.lv2 ? E2eBundles::sendLv2 () : E2eBundles::sendVst3 (), settings.sendBlock);
    auto receiver = E2eBundles::load (row.lv2 ? E2eBundles::receiverLv2 () : E2eBundles::receiverVst3 (),
                                      settings.receiverBlock);
    ASSERT_TRUE (send && receiver);

    send->playHead ().setGivesPosition (row.timeline);
    receiver->playHead ().setGivesPosition (row.timeline);
    receiver->setParameterText ("Amount", "12");
    MessagePump::runFor (20);
    ASSERT_NEAR (receiver->parameterText ("Amount").getDoubleValue (), 12.0, 0.05);

    const auto result = DuetRenderer::render (*send, *receiver, scene, settings);
    EXPECT_EQ (result.receiverLatency, 0);
    EXPECT_EQ (result.sendLatency, 0);

    const auto gr =
        DuckingAnalysis::gainReductionDb (scene.music ().getReadPointer (0), result.ducked.getReadPointer (0),
                                          scene.numSamples (), result.receiverLatency);
    expectDucksLikeTheEnvelope (gr, scene, 12.0);

    // Both channels are lowered alike.
    const auto right =
        DuckingAnalysis::gainReductionDb (scene.music ().getReadPointer (1), result.ducked.getReadPointer (1),
                                          scene.numSamples (), result.receiverLatency);
    for (size_t b = 0; b < scene.bursts ().size (); ++b)
        EXPECT_NEAR (DuckingAnalysis::figuresFor (right, scene, b).depthDb,
                     DuckingAnalysis::figuresFor (gr, scene, b).depthDb, 0.05);

    // The Send passes its voice on untouched (no lookahead, channel strip off).
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < scene.numSamples (); i += 7)
            ASSERT_FLOAT_EQ (result.voiceOut.getSample (c, i), scene.voice ().getSample (c, i))
                << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P (Formats, OneProcessDucking,
                          testing::Values (Row{"Vst3OnTimeline", false, true},
                                           Row{"Lv2OnTimeline", true, true},
                                           Row{"Lv2WithoutTimeline", true, false}),
                          [] (const auto& row) { return std::string (row.param.name); });

class OneProcessBypass : public testing::TestWithParam<bool> // true: LV2
{
};

TEST_P (OneProcessBypass, PassesTheDelayedMusicAndDucksAgainWhenSwitchedOff)
{
    const bool lv2 = GetParam ();
    const auto scene = DemoScene::standard ();
    DuetRenderer::Settings settings;
    auto send = E2eBundles::load (lv2 ? E2eBundles::sendLv2 () : E2eBundles::sendVst3 (), settings.sendBlock);
    auto receiver = E2eBundles::load (lv2 ? E2eBundles::receiverLv2 () : E2eBundles::receiverVst3 (),
                                      settings.receiverBlock);
    ASSERT_TRUE (send && receiver);

    // An LV2 host passes a value on, and learns the latency, only with a block; JUCE's also
    // forgets a value set since the last block when it prepares (it makes a new instance with
    // the port values of the old one).
    const auto passOn = [&]
    {
        if (!lv2)
            return;
        juce::AudioBuffer<float> silence (2, settings.receiverBlock);
        silence.clear ();
        receiver->process (silence, 0);
    };

    // Set while stopped, then prepared: the delay line takes it (the output below shows the delay).
    receiver->setParameterNormalised ("Lookahead", 0.2f); // 50 ms, the second of six choices
    passOn ();
    MessagePump::runFor (20);
    receiver->prepare (DemoScene::kSampleRate, settings.receiverBlock);
    MessagePump::runFor (20);
    if (!lv2)
    {
        ASSERT_EQ (receiver->latencySamples (), 2400);
    }

    // The plug-in's own switch, as its editor or a host's automation sets it. A VST3 host's
    // bypass is the same parameter; an LV2 host's is its "Enabled" port, which must not
    // override it.
    auto* bypass = &receiver->parameter (lv2 ? "bypass" : "Bypass");
    if (!lv2)
    {
        EXPECT_EQ (receiver->instance ().getBypassParameter (), bypass)
            << "the Receiver offers the host no bypass parameter";
    }
    bypass->setValueNotifyingHost (1.0f);

    auto result = DuetRenderer::render (*send, *receiver, scene, settings);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < scene.numSamples (); ++i)
        {
            const float expected = i < 2400 ? 0.0f : scene.music ().getSample (c, i - 2400);
            ASSERT_EQ (result.ducked.getSample (c, i), expected) << "channel " << c << ", sample " << i;
        }

    // Switched off again, the envelope starts from rest and ducks the delayed music.
    bypass->setValueNotifyingHost (0.0f);
    passOn ();
    receiver->prepare (DemoScene::kSampleRate, settings.receiverBlock);
    MessagePump::runFor (20);
    result = DuetRenderer::render (*send, *receiver, scene, settings);
    const auto gr = DuckingAnalysis::gainReductionDb (
        scene.music ().getReadPointer (0), result.ducked.getReadPointer (0), scene.numSamples (), 2400);
    EXPECT_NEAR (DuckingAnalysis::figuresFor (gr, scene, 0).depthDb, 15.0, 0.5);
    EXPECT_LE (DuckingAnalysis::figuresFor (gr, scene, 0).restBeforeDb, 0.3);
}

INSTANTIATE_TEST_SUITE_P (Formats, OneProcessBypass, testing::Values (false, true),
                          [] (const auto& row) { return std::string (row.param ? "Lv2" : "Vst3"); });

TEST (OneProcessBypass, AnLv2HostsSwitchIsMirroredIntoTheBypassParameter)
{
    auto receiver = E2eBundles::load (E2eBundles::receiverLv2 (), 480);
    ASSERT_TRUE (receiver);
    auto* hostSwitch = receiver->instance ().getBypassParameter (); // the "Enabled" port, inverted
    ASSERT_NE (hostSwitch, nullptr);
    ASSERT_NE (hostSwitch, &receiver->parameter ("bypass"));

    juce::AudioBuffer<float> block (2, 480);
    std::int64_t position = 0;
    const auto play = [&] (int blocks)
    {
        for (int b = 0; b < blocks; ++b, position += block.getNumSamples ())
        {
            block.clear ();
            receiver->process (block, position);
        }
    };
    // Blocks, then the handed-over work. The plug-in's own "bypass" is read from its state: the
    // host's port for it holds what the host set, and JUCE's host hears no value the plug-in
    // sets itself.
    const auto settle = [&]
    {
        play (3);
        MessagePump::runFor (60);
        play (1);
    };
    const auto ownBypass = [&]
    {
        return receiver->savedStateText ()
            .fromFirstOccurrenceOf ("id=\"bypass\" value=\"", false, false)
            .upToFirstOccurrenceOf ("\"", false, false);
    };

    settle ();
    EXPECT_EQ (ownBypass (), "0.0");
    hostSwitch->setValueNotifyingHost (1.0f);
    settle ();
    EXPECT_EQ (ownBypass (), "1.0");
    hostSwitch->setValueNotifyingHost (0.0f);
    settle ();
    EXPECT_EQ (ownBypass (), "0.0");
}
