#include "VersionOrder.h"

bool VersionOrder::isNewer (const juce::String& latest, const juce::String& own)
{
    const auto a = parts (latest);
    const auto b = parts (own);

    for (int i = 0; i < juce::jmax (a.size (), b.size ()); ++i)
    {
        // StringArray's operator[] gives an empty text (value 0) past the end.
        if (const auto order = compareParts (a[i], b[i]); order != 0)
            return order > 0;
    }

    return false;
}

// A version's parts from its first decimal digit on, each as its leading digits without
// leading zeros (so any length compares exactly, with no overflow).
juce::StringArray VersionOrder::parts (const juce::String& version)
{
    juce::StringArray result;
    const auto firstDigit = version.indexOfAnyOf ("0123456789");

    if (firstDigit < 0)
        return result;

    auto text = version.substring (firstDigit).trim ();

    for (;;)
    {
        const auto dot = text.indexOfChar ('.');
        const auto part = dot < 0 ? text : text.substring (0, dot);
        result.add (part.initialSectionContainingOnly ("0123456789").trimCharactersAtStart ("0"));

        if (dot < 0)
            break;

        text = text.substring (dot + 1);
    }

    return result;
}

int VersionOrder::compareParts (const juce::String& a, const juce::String& b)
{
    if (a.length () != b.length ())
        return a.length () < b.length () ? -1 : 1;

    return a.compare (b);
}
