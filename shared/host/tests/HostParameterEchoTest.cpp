#include "HostParameterEcho.h"
#include "BareAudioProcessor.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
/** A processor with a switch, a choice and a continuous value, off their defaults. */
struct ThreeParameterProcessor : BareAudioProcessor
{
    ThreeParameterProcessor ()
    {
        addParameter (on = new juce::AudioParameterBool ({"on", 1}, "On", false));
        addParameter (choice = new juce::AudioParameterChoice ({"choice", 1}, "Choice", {"a", "b", "c"}, 0));
        addParameter (level = new juce::AudioParameterFloat ({"level", 1}, "Level", 0.0f, 10.0f, 5.0f));
        *on = true;
        *choice = 2;
        *level = 7.5f;
    }

    juce::AudioParameterBool* on = nullptr;
    juce::AudioParameterChoice* choice = nullptr;
    juce::AudioParameterFloat* level = nullptr;
};

/** What a wrapper listening to the processor hears. */
struct HeardValues : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        heard[index] = value;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::map<int, float> heard;
};

std::unique_ptr<ThreeParameterProcessor> makeFor (juce::AudioProcessor::WrapperType type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<ThreeParameterProcessor> ();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}
} // namespace

TEST (HostParameterEcho, AnLv2HostHearsTheValuesOffTheirDefaultsAtTheFirstPrepareOnly)
{
    auto processor = makeFor (juce::AudioProcessor::wrapperType_LV2);
    *processor->level = 5.0f; // back on its default
    HeardValues host;
    processor->addListener (&host);
    HostParameterEcho echo;

    echo.announceOnFirstPrepare (*processor);
    ASSERT_EQ (host.heard.size (), 2u);
    EXPECT_FLOAT_EQ (host.heard[0], 1.0f);
    EXPECT_FLOAT_EQ (host.heard[1], 1.0f); // the last of three choices
    EXPECT_TRUE (processor->on->get ());
    EXPECT_EQ (processor->choice->getIndex (), 2);
    EXPECT_FLOAT_EQ (processor->level->get (), 5.0f);

    // A host that re-prepares for each rate and block size hears nothing more.
    host.heard.clear ();
    for (int prepare = 0; prepare < 15; ++prepare)
        echo.announceOnFirstPrepare (*processor);
    EXPECT_TRUE (host.heard.empty ());
    processor->removeListener (&host);
}

TEST (HostParameterEcho, HostsThatReadValuesThemselvesHearNothing)
{
    for (auto type :
         {juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_AudioUnit,
          juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_Undefined})
    {
        auto processor = makeFor (type);
        HeardValues host;
        processor->addListener (&host);
        HostParameterEcho ().announceOnFirstPrepare (*processor);
        EXPECT_TRUE (host.heard.empty ()) << "wrapper type " << (int) type;
        processor->removeListener (&host);
    }
}

TEST (HostParameterEcho, ARestoreSettlesSwitchesAHostLeftBetweenTheirSteps)
{
    auto processor = makeFor (juce::AudioProcessor::wrapperType_VST3);
    juce::AudioProcessorParameter& on = *processor->on;
    juce::AudioProcessorParameter& level = *processor->level;
    on.setValue (0.236f); // a host's random value: off, but not 0
    level.setValue (0.33f);

    HostParameterEcho::settleRestoredValues (*processor);
    EXPECT_EQ (on.getValue (), 0.0f);
    EXPECT_FALSE (processor->on->get ());
    EXPECT_FLOAT_EQ (level.getValue (), 0.33f) << "continuous values have no steps to settle on";
}
