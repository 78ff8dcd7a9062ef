#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** Four radio buttons under the numbers "1" to "4" that show and set a four-item choice
    parameter. A click sets the parameter; a change from anywhere else (automation, a
    restored state) moves the lit button at the next tick of its message-thread timer.

    A parameter change may arrive on the audio thread, where posting a message would allocate
    and lock; it only stores the index and raises a flag, which the timer picks up.

    The buttons are named namePrefix + index ("Receiver0".."Receiver3" by default), so a look
    can recognise them. Construction, layout, clicks and destruction: [message thread]. */
class ReceiverSelectorComponent : public juce::Component,
                                  private juce::Button::Listener,
                                  private juce::AudioProcessorValueTreeState::Listener,
                                  private juce::Timer
{
public:
    static constexpr int kNumChoices = 4;
    static constexpr int kRadioGroupId = 1001;

    ReceiverSelectorComponent (juce::AudioProcessorValueTreeState& tree,
                               const juce::String& choiceParameterId,
                               const juce::String& buttonNamePrefix = "Receiver");
    ~ReceiverSelectorComponent () override;

    void paint (juce::Graphics&) override;
    void resized () override;

    static constexpr int kUpdateHz = 60;

    /** Asks for the button of the last seen index to be lit at the next tick. [any thread] */
    void updateButtonStates () noexcept;

    juce::ToggleButton& button (int index) { return *buttons[index]; }
    juce::Label& label (int index) { return *labels[index]; }
    int getSelectedIndex () const noexcept { return selectedIndex.load (); }

private:
    void buttonClicked (juce::Button*) override;
    /** [any thread]: reads the parameter back, stores the index and raises the flag. */
    void parameterChanged (const juce::String& changedId, float newValue) override;
    void timerCallback () override;
    void showSelectedIndex ();

    juce::OwnedArray<juce::ToggleButton> buttons;
    juce::OwnedArray<juce::Label> labels;
    juce::AudioProcessorValueTreeState& apvts;
    juce::String parameterId;
    // Looked up once: the audio thread must not search the tree by name.
    juce::AudioParameterChoice* const choice;
    std::atomic<int> selectedIndex{0};
    std::atomic<bool> updatePending{false};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReceiverSelectorComponent)
};
