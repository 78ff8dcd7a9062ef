/*
 * Turns JSON text into an object and reads its members as trimmed strings, with a void var or an
 * empty string for whatever does not fit. The nesting scan goes over the raw text first, because
 * the parser recurses while it reads.
 */
#include "PingAnswerGuard.h"

#include <cmath>

juce::var PingAnswerGuard::parseObject (const juce::String& text)
{
    if (nestsTooDeeply (text))
        return {};

    auto parsed = juce::JSON::parse (text);
    return parsed.getDynamicObject () != nullptr ? parsed : juce::var ();
}

juce::String PingAnswerGuard::stringMember (const juce::var& object, const char* name)
{
    const auto& value = object[name];
    return value.isString () ? value.toString ().trim () : juce::String ();
}

juce::String PingAnswerGuard::versionMember (const juce::var& object, const char* name)
{
    const auto& value = object[name];
    const bool finiteNumber =
        value.isInt () || value.isInt64 () || (value.isDouble () && std::isfinite ((double) value));
    // NaN and infinity go to stringMember too, which returns empty for them since they are not
    // strings.
    return finiteNumber ? value.toString () : stringMember (object, name);
}

bool PingAnswerGuard::nestsTooDeeply (const juce::String& text)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;

    for (auto p = text.getCharPointer (); !p.isEmpty (); ++p)
    {
        const auto c = *p;

        if (inString)
        {
            // In "a\"[" the escaped quote does not end the string, so the bracket after it stays
            // uncounted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            // The 33rd bracket open at once ends the scan.
            if (++depth > kMaxJsonDepth)
                return true;
        }
        else if (c == ']' || c == '}')
            --depth;
    }

    return false;
}
