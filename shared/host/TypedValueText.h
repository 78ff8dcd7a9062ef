#pragma once

#include <juce_core/juce_core.h>

/** How text that a user types for a value is read: one rule wherever a plug-in reads it,
    whether a parameter's own text-to-value conversion (what a host's field uses) or an
    editor's value box.

    Pure functions. [any thread]
*/
struct TypedValueText
{
    /** Hertz: the text's digits and points read as a number, times 1000 when the text holds
        a "k" in either case. So "440", "440 Hz", "1k", "3K", "2.5 kHz" and "12.5k" all read
        as they look; text without digits reads 0, which the range then clamps. */
    static float hertz (const juce::String& text);

    /** True when the text holds a digit, so that hertz reads a number from it rather than
        the 0 of text without one ("xyz", "Hz", nothing). */
    static bool holdsNumber (const juce::String& text);

    /** The index of the choice typed as its own text ("Recv  3") or as its number 1 to n
        ("3", blanks around allowed); -1 for anything else. */
    static int choiceIndex (const juce::String& text, const juce::StringArray& choices);
};
