/*
 * Checks that settling restored values moves a switch held between its steps onto a step and
 * leaves a continuous value alone. The test builds a processor as a VST3 wrapper would, sets raw
 * normalised values, settles them and reads them back.
 */
#include "HostParameterEcho.h"
#include "BareAudioProcessor.h"

#include <gtest/gtest.h>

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

    // addParameter hands ownership to the processor, so these pointers last as long as it does.
    juce::AudioParameterBool* on = nullptr;
    juce::AudioParameterChoice* choice = nullptr;
    juce::AudioParameterFloat* level = nullptr;
};

std::unique_ptr<ThreeParameterProcessor> makeFor (juce::AudioProcessor::WrapperType type)
{
    // The AudioProcessor constructor reads this type, so it is set before construction and reset
    // afterwards to keep it from later processors.
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<ThreeParameterProcessor> ();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}
} // namespace

TEST (HostParameterEcho, ARestoreSettlesSwitchesAHostLeftBetweenTheirSteps)
{
    auto processor = makeFor (juce::AudioProcessor::wrapperType_VST3);
    // Through the base class, because JUCE's concrete parameter classes override setValue and
    // getValue privately.
    juce::AudioProcessorParameter& on = *processor->on;
    juce::AudioProcessorParameter& level = *processor->level;
    on.setValue (0.236f); // a host's random value: off, but not 0
    level.setValue (0.33f);

    HostParameterEcho::settleRestoredValues (*processor);
    EXPECT_EQ (on.getValue (), 0.0f);
    EXPECT_FALSE (processor->on->get ());
    EXPECT_FLOAT_EQ (level.getValue (), 0.33f) << "continuous values have no steps to settle on";
}
