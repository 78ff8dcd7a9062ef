/*
 * Drives a ReceiverSelectorComponent against a live parameter tree and checks both directions: a
 * click must reach the host as a gesture, and a parameter change must light the matching button.
 * ChoiceProcessor owns the tree, HostRecorder listens on the host's side, and litButtons is
 * compared with the pattern built by only. Clicks and lighting pass through the message queue, so
 * the tests wait with pumpUntil before they judge a result. The processor is declared before the
 * selector in each test, so the selector goes first and never outlives the tree it was built on.
 */
#include "ReceiverSelectorComponent.h"
#include "BareAudioProcessor.h"
#include "FakeArtwork.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using ui_test::pumpUntil;

namespace
{
class ChoiceProcessor : public BareAudioProcessor
{
public:
    ChoiceProcessor ()
        : apvts (*this, nullptr, "STATE", makeLayout ())
    {
    }

    // The id must be one that makeLayout adds: the tree returns null for an unknown id, and this
    // dereferences the result.
    juce::RangedAudioParameter& parameter (const char* id) { return *apvts.getParameter (id); }

    juce::AudioProcessorValueTreeState apvts;

private:
    // Static because it runs while apvts is still being constructed, so it cannot rely on any
    // member.
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout ()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID{"receiver", 1}, "Receiver", juce::StringArray{"1", "2", "3", "4"}, 0));
        // A parameter that is not a choice: it serves as the unrelated change a selector must
        // ignore, and as a wrong kind of parameter to build one on.
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID{"amount", 1}, "Amount", juce::NormalisableRange<float> (0.0f, 40.0f), 10.0f));
        return layout;
    }
};

/** What a host hears from the processor: gestures and values of every parameter. */
struct HostRecorder : juce::AudioProcessorListener
{
    // Runs on whichever thread sets the parameter, so a test joins its worker thread before it
    // reads the vector. The value is the normalised one, 0 to 1, not the choice's index.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        changes.push_back ({index, value});
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestureBegins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestureEnds; }

    std::vector<std::pair<int, float>> changes;
    int gestureBegins = 0;
    int gestureEnds = 0;
};

// Reads every button, so that comparing with only also catches a second button left lit.
std::vector<bool> litButtons (ReceiverSelectorComponent& selector)
{
    std::vector<bool> lit;
    for (int i = 0; i < ReceiverSelectorComponent::kNumChoices; ++i)
        lit.push_back (selector.button (i).getToggleState ());
    return lit;
}

std::vector<bool> only (int index)
{
    std::vector<bool> lit (ReceiverSelectorComponent::kNumChoices, false);
    lit[static_cast<size_t> (index)] = true;
    return lit;
}

// Four choices lie at 0, 1/3, 2/3 and 1 in the normalised range, hence the division by 3: index 2
// is sent as 0.667. The divisor must follow the number of choices in makeLayout.
void setIndex (ChoiceProcessor& p, int index)
{
    p.parameter ("receiver").setValueNotifyingHost (static_cast<float> (index) / 3.0f);
}
} // namespace

TEST (ReceiverSelector, BuiltOnTheCurrentChoiceWithoutTellingAnyoneAndLaidOutInEqualColumns)
{
    ChoiceProcessor processor;
    // Set before the recorder is added, so the host hears only what the selector's construction
    // causes. Index 2 differs from the default 0, which shows that the current value is read.
    setIndex (processor, 2);
    HostRecorder host;
    processor.addListener (&host);

    ReceiverSelectorComponent selector (processor.apvts, "receiver");
    selector.setSize (250, 60);

    EXPECT_EQ (litButtons (selector), only (2));
    EXPECT_TRUE (host.changes.empty ());
    EXPECT_EQ (host.gestureBegins, 0);

    for (int i = 0; i < 4; ++i)
    {
        // With a 4 pixel margin and 4 pixel gaps, 250 - 8 - 12 leaves 230, or 57 whole pixels for
        // each of four columns. Columns therefore start 61 apart, at 4, 65, 126 and 187.
        const int x = 4 + i * 61;
        SCOPED_TRACE (i);
        EXPECT_EQ (selector.label (i).getBounds (), juce::Rectangle<int> (x, 4, 57, 20));
        EXPECT_EQ (selector.button (i).getBounds (), juce::Rectangle<int> (x, 24, 57, 32));
        EXPECT_EQ (selector.button (i).getName (), "Receiver" + juce::String (i));
        EXPECT_EQ (selector.button (i).getRadioGroupId (), ReceiverSelectorComponent::kRadioGroupId);
        EXPECT_EQ (selector.label (i).getText (), juce::String (i + 1));
    }

    // The other edition's name for the same selector.
    ReceiverSelectorComponent send (processor.apvts, "receiver", "Send");
    EXPECT_EQ (send.button (3).getName (), "Send3");
    processor.removeListener (&host);
}

TEST (ReceiverSelector, AClickSendsOneGestureWithTheButtonsValueAndLightsOnlyThatButton)
{
    ChoiceProcessor processor;
    HostRecorder host;
    processor.addListener (&host);
    ReceiverSelectorComponent selector (processor.apvts, "receiver");
    selector.setSize (250, 60);
    // The host is told a parameter's index rather than its id, so the index is looked up for the
    // comparison below.
    const int receiverIndex = processor.parameter ("receiver").getParameterIndex ();

    // triggerClick only posts the click; nothing has happened until the queue is pumped.
    selector.button (3).triggerClick ();
    ASSERT_TRUE (pumpUntil ([&] { return !host.changes.empty (); }));
    ASSERT_TRUE (pumpUntil ([&] { return selector.button (3).getToggleState (); }));
    EXPECT_EQ (host.gestureBegins, 1);
    EXPECT_EQ (host.gestureEnds, 1);
    ASSERT_EQ (host.changes.size (), 1u);
    EXPECT_EQ (host.changes[0].first, receiverIndex);
    EXPECT_FLOAT_EQ (host.changes[0].second, 1.0f);
    EXPECT_EQ (processor.apvts.getRawParameterValue ("receiver")->load (), 3.0f);

    // A click on the lit button keeps it lit and still sends a gesture.
    selector.button (3).triggerClick ();
    // Waits on the gesture's end rather than on a new value, since the parameter already holds
    // choice 3.
    ASSERT_TRUE (pumpUntil ([&] { return host.gestureEnds == 2; }));
    EXPECT_TRUE (pumpUntil ([&] { return litButtons (selector) == only (3); }));
    processor.removeListener (&host);
}

TEST (ReceiverSelector, FollowsChangesFromAnotherThreadAndIgnoresOtherParameters)
{
    ChoiceProcessor processor;
    HostRecorder host;
    processor.addListener (&host);
    ReceiverSelectorComponent selector (processor.apvts, "receiver");

    // Automation from a host thread, as the audio thread would deliver it.
    std::thread automation ([&] { setIndex (processor, 1); });
    // Joining first means the parameter is already set and the recorder is no longer in use by the
    // other thread; only the selector's own update remains to be awaited.
    automation.join ();
    ASSERT_TRUE (pumpUntil ([&] { return litButtons (selector) == only (1); }));

    // A state restore sets the value through the tree.
    std::thread restore ([&] { setIndex (processor, 2); });
    restore.join ();
    ASSERT_TRUE (pumpUntil ([&] { return litButtons (selector) == only (2); }));

    // Lighting a button on a change must not echo the change back as a click.
    const auto changesBefore = host.changes.size ();
    // Normalised 0.9 is 36 in the range 0 to 40, well away from the default 10, so this is a real
    // change and the host must hear it once.
    processor.parameter ("amount").setValueNotifyingHost (0.9f);
    bool settled = false;
    // That nothing happens cannot be awaited directly, so the queue is pumped for 100 ms to give
    // an echo or a wrong lighting time to appear.
    juce::Timer::callAfterDelay (100, [&] { settled = true; });
    ASSERT_TRUE (pumpUntil ([&] { return settled; }));
    EXPECT_EQ (litButtons (selector), only (2));
    // The one extra entry is the amount itself. The gesture count covers the whole test, so
    // neither of the earlier receiver changes may have come back as a click either.
    EXPECT_EQ (host.changes.size (), changesBefore + 1);
    EXPECT_EQ (host.gestureBegins, 0);
    processor.removeListener (&host);
}

TEST (ReceiverSelector, AnUpdateLeftPendingAtDestructionChangesNothingLater)
{
    ChoiceProcessor processor;
    {
        ReceiverSelectorComponent selector (processor.apvts, "receiver");
        // The queue is not pumped between this change and the end of the scope, so an update
        // posted for it would still be waiting when the selector is destroyed.
        setIndex (processor, 3);
    }
    // The parameter keeps changing after the selector is gone: nobody may be listening.
    setIndex (processor, 1);
    bool settled = false;
    // Pumping for 50 ms delivers whatever was left in the queue; a message that still reached for
    // the destroyed selector would run here.
    juce::Timer::callAfterDelay (50, [&] { settled = true; });
    EXPECT_TRUE (pumpUntil ([&] { return settled; }));
}

TEST (ReceiverSelector, WithoutAChoiceParameterNothingIsLitAndClicksChangeNothing)
{
    ChoiceProcessor processor;
    HostRecorder host;
    processor.addListener (&host);
    // The first id is not in the tree at all; the second exists but is a float parameter, not a
    // choice.
    for (const char* id : {"missing", "amount"})
    {
        SCOPED_TRACE (id);
        ReceiverSelectorComponent selector (processor.apvts, id);
        EXPECT_EQ (litButtons (selector), std::vector<bool> (4, false));
        selector.button (1).triggerClick ();
        // The button lights by its own toggling, without a parameter behind it. Waiting for that
        // proves the click was handled, so the empty recorder below means that nothing was sent.
        ASSERT_TRUE (pumpUntil ([&] { return selector.button (1).getToggleState (); }));
    }
    EXPECT_TRUE (host.changes.empty ());
    EXPECT_EQ (host.gestureBegins, 0);
    processor.removeListener (&host);
}
