#include "TypedValueText.h"

float TypedValueText::hertz (const juce::String& text)
{
    const auto lower = text.trim ().toLowerCase ();
    const bool kilo = lower.containsChar ('k');
    const float number = lower.retainCharacters ("0123456789.").getFloatValue ();
    return kilo ? number * 1000.0f : number;
}

bool TypedValueText::holdsNumber (const juce::String& text)
{
    return text.containsAnyOf ("0123456789");
}

int TypedValueText::choiceIndex (const juce::String& text, const juce::StringArray& choices)
{
    if (const int exact = choices.indexOf (text); exact >= 0)
        return exact;

    const auto number = text.trim ();
    if (number.isEmpty () || number.length () > 9 || !number.containsOnly ("0123456789"))
        return -1;
    const int n = number.getIntValue ();
    return n >= 1 && n <= choices.size () ? n - 1 : -1;
}
