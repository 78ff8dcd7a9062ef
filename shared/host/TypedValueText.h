#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** How text that a user types for a value is read: one rule wherever a plug-in reads it,
    whether a parameter's own text-to-value conversion (what a host's field uses) or an
    editor's value box.

    Pure functions. [any thread]
*/
struct TypedValueText
{
    /** The unit a value is typed in, which decides the words that may follow its number. */
    enum class Unit
    {
        none,         // a bare number
        decibels,     // "dB"
        milliseconds, // "ms"
        hertz         // "Hz", "kHz", or "k" alone for a thousand
    };

    /** One number as a user types it: blanks around it, an optional sign, digits with a
        decimal point or a decimal comma, an optional exponent ("1e3"), then, after optional
        blanks, the unit's word in any case ("-12 dB", "250ms", "2,5 kHz", "3K"); "inf" and
        "infinity" with an optional sign are numbers too. A number beyond double reads as an
        infinity of its sign, which the caller clamps to its range.

        Nothing for text that is not such a number, so the value stays as it was: no number
        ("abc", "", "nan"), two numbers ("12 34"), a second point ("2.5.1k"), another unit's
        word, more than 256 characters. The result is never NaN. */
    static std::optional<double> number (const juce::String& text, Unit unit);

    /** The index of the choice typed as its own text ("Recv  3") or as its number 1 to n
        ("3", blanks around allowed); -1 for anything else. */
    static int choiceIndex (const juce::String& text, const juce::StringArray& choices);
};
