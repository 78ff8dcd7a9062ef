#include "TypedValueText.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
bool isDigit (juce::juce_wchar c) noexcept
{
    return c >= '0' && c <= '9';
}

/** The words that may follow a number in the unit, lower case, and what each multiplies by. */
struct UnitWord
{
    const char* word;
    double factor;
};

std::vector<UnitWord> wordsOf (TypedValueText::Unit unit)
{
    using Unit = TypedValueText::Unit;
    switch (unit)
    {
        case Unit::decibels:
            return {{"", 1.0}, {"db", 1.0}};
        case Unit::milliseconds:
            return {{"", 1.0}, {"ms", 1.0}};
        case Unit::hertz:
            return {{"", 1.0}, {"hz", 1.0}, {"k", 1000.0}, {"khz", 1000.0}};
        case Unit::none:
            break;
    }
    return {{"", 1.0}};
}

/** Reads the digits at i on; returns how many there were. */
int skipDigits (const juce::String& text, int& i)
{
    const int start = i;
    while (i < text.length () && isDigit (text[i]))
        ++i;
    return i - start;
}

/** The number at the start of text as plain ASCII with a decimal point ("-1.5e3"), with i
    set after it; empty when text does not start with one. */
juce::String numberAtStart (const juce::String& text, int& i)
{
    juce::String ascii;
    i = 0;
    if (i < text.length () && (text[i] == '+' || text[i] == '-'))
        ascii << (text[i++] == '-' ? "-" : "");

    const auto rest = text.substring (i).toLowerCase ();
    for (const auto* word : {"infinity", "inf"})
        if (rest.startsWith (word))
        {
            i += (int) std::strlen (word);
            return ascii + "inf";
        }

    const int start = i;
    int digits = skipDigits (text, i);
    if (i < text.length () && (text[i] == '.' || text[i] == ','))
    {
        ++i;
        digits += skipDigits (text, i);
    }
    if (digits == 0)
        return {};
    ascii << text.substring (start, i).replaceCharacter (',', '.');

    // An exponent only when digits follow: "2e" is no number with a unit "e".
    if (i < text.length () && (text[i] == 'e' || text[i] == 'E'))
    {
        int j = i + 1;
        if (j < text.length () && (text[j] == '+' || text[j] == '-'))
            ++j;
        const int exponentStart = j;
        if (skipDigits (text, j) > 0)
        {
            ascii << "e" << (text[i + 1] == '-' ? "-" : "") << text.substring (exponentStart, j);
            i = j;
        }
    }
    return ascii;
}
} // namespace

std::optional<double> TypedValueText::number (const juce::String& text, Unit unit)
{
    // Longer than any number a user types: pasted junk, which the character-by-character
    // reading below (each index a walk through UTF-8) must not take long over.
    constexpr int kLongest = 256;
    const auto trimmed = text.trim ();
    if (trimmed.length () > kLongest)
        return std::nullopt;
    int end = 0;
    const auto ascii = numberAtStart (trimmed, end);
    if (ascii.isEmpty ())
        return std::nullopt;

    const auto word = trimmed.substring (end).trimStart ().toLowerCase ();
    for (const auto& unitWord : wordsOf (unit))
    {
        if (word != unitWord.word)
            continue;
        const bool negative = ascii.startsWithChar ('-');
        // JUCE reads the digits in the C locale and overflows to an infinity.
        const double value = ascii.endsWith ("inf") ? std::numeric_limits<double>::infinity ()
                                                    : std::abs (ascii.getDoubleValue ());
        const double result = (negative ? -value : value) * unitWord.factor;
        if (std::isnan (result))
            return std::nullopt;
        return result;
    }
    return std::nullopt;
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
