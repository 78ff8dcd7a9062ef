#include "SliderTextEntry.h"

#include "TypedValueText.h"

void SliderTextEntry::acceptChoiceNumbers (juce::Slider& slider, juce::RangedAudioParameter* parameter)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
    if (choice == nullptr)
        return;
    // The attachment shows a choice parameter's index as the slider's value.
    slider.valueFromTextFunction = [choice, &slider] (const juce::String& text)
    {
        const int index = TypedValueText::choiceIndex (text, choice->choices);
        return index >= 0 ? static_cast<double> (index) : slider.getValue ();
    };
}
