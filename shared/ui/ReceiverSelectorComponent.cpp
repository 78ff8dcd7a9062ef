/*
 * Keeps a row of radio buttons and a choice parameter in step in both directions. A click travels
 * through buttonClicked to the parameter, and a change of the parameter comes back through
 * parameterChanged. Both paths store selectedIndex first and raise updatePending second; the timer
 * later takes the flag and sets the toggle states from the index.
 */
#include "ReceiverSelectorComponent.h"

ReceiverSelectorComponent::ReceiverSelectorComponent (juce::AudioProcessorValueTreeState& tree,
                                                      const juce::String& choiceParameterId,
                                                      const juce::String& buttonNamePrefix)
    : apvts (tree)
    , parameterId (choiceParameterId)
    , choice (dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (choiceParameterId)))
{
    for (int i = 0; i < kNumChoices; ++i)
    {
        auto* b = buttons.add (new juce::ToggleButton ());
        b->setName (buttonNamePrefix + juce::String (i));
        b->setClickingTogglesState (true);
        // JUCE applies a radio group among the children of one parent, so the constant id does not
        // tie two selectors together.
        b->setRadioGroupId (kRadioGroupId, juce::dontSendNotification);
        b->addListener (this);
        addAndMakeVisible (b);

        auto* l = labels.add (new juce::Label ("label" + juce::String (i), juce::String (i + 1)));
        l->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (l);
    }

    if (choice != nullptr)
    {
        // The clamp keeps the index inside buttons even when the parameter has more than four
        // choices.
        const int index = juce::jlimit (0, kNumChoices - 1, choice->getIndex ());
        selectedIndex.store (index);
        buttons[index]->setToggleState (true, juce::dontSendNotification);
    }

    apvts.addParameterListener (parameterId, this);
    startTimerHz (kUpdateHz);
}

ReceiverSelectorComponent::~ReceiverSelectorComponent ()
{
    stopTimer ();
    apvts.removeParameterListener (parameterId, this);
    for (auto* b : buttons)
        b->removeListener (this);
}

void ReceiverSelectorComponent::paint (juce::Graphics&) {}

void ReceiverSelectorComponent::resized ()
{
    const int n = buttons.size ();
    if (n < 1)
        return;
    // Each column has a 4 pixel gap before it and one more closes the row: 200 wide with four
    // buttons gives (200 - 16 - 4) / 4 = 45, with columns at 4, 53, 102 and 151, the last ending
    // at 196.
    const int columnWidth = (getWidth () - 4 * n - 4) / n;
    for (int i = 0; i < n; ++i)
    {
        const int x = 4 + i * (columnWidth + 4);
        labels[i]->setBounds (x, 4, columnWidth, 20);
        buttons[i]->setBounds (x, 24, columnWidth, getHeight () - 28);
    }
}

void ReceiverSelectorComponent::buttonClicked (juce::Button* clicked)
{
    const int index = buttons.indexOf (dynamic_cast<juce::ToggleButton*> (clicked));
    // The radio group switches the previously lit button off with a click notification of
    // its own; only the button that ends up on is a choice.
    if (index < 0 || !clicked->getToggleState ())
        return;
    if (choice == nullptr)
        return;

    // The gesture brackets the one change, so that a host can treat the click as a complete touch
    // when it records automation.
    choice->beginChangeGesture ();
    choice->setValueNotifyingHost (choice->convertTo0to1 (static_cast<float> (index)));
    choice->endChangeGesture ();

    selectedIndex.store (index);
    updateButtonStates ();
}

void ReceiverSelectorComponent::parameterChanged (const juce::String& changedId, float)
{
    if (changedId != parameterId)
        return;
    if (choice == nullptr)
        return;
    // The argument is the denormalised value; reading the index back keeps one rounding rule.
    selectedIndex.store (juce::jlimit (0, kNumChoices - 1, choice->getIndex ()));
    updateButtonStates ();
}

void ReceiverSelectorComponent::updateButtonStates () noexcept
{
    updatePending.store (true, std::memory_order_release);
}

void ReceiverSelectorComponent::timerCallback ()
{
    // The flag is cleared before the index is read, so a change that lands in between raises it
    // again and is shown at the next tick.
    if (updatePending.exchange (false, std::memory_order_acquire))
        showSelectedIndex ();
}

void ReceiverSelectorComponent::showSelectedIndex ()
{
    // No notification: lighting a button here must not click it or set the parameter again.
    const int index = selectedIndex.load ();
    for (int i = 0; i < buttons.size (); ++i)
        buttons[i]->setToggleState (i == index, juce::dontSendNotification);
}
