#pragma once

#include <juce_core/juce_core.h>

/** What the ping takes from outside, the web API's answer and its own cache file, is read
    only through here. Both are JSON objects of a few hundred bytes; anything else (not an
    object, far too large, nested deeply enough to exhaust the parser's stack, members of the
    wrong type) reads as nothing. [any thread]
*/
class PingAnswerGuard
{
public:
    // The answer and the cache are a few hundred bytes; anything far larger is not ours.
    static constexpr size_t kMaxAnswerBytes = 64 * 1024;
    static constexpr juce::int64 kMaxCacheBytes = 64 * 1024;

    // JUCE's JSON parser recurses once per nesting level: deep input would exhaust the stack.
    static constexpr int kMaxJsonDepth = 32;

    /** The parsed object, or a void var when text is not a JSON object or nests too deeply. */
    static juce::var parseObject (const juce::String& text);

    /** The member's text, trimmed; empty when it is missing or not a string. */
    static juce::String stringMember (const juce::var& object, const char* name);

    /** As stringMember, except that a finite JSON number (4, 4.1) counts as its text. */
    static juce::String versionMember (const juce::var& object, const char* name);

    /** True when text opens more than kMaxJsonDepth arrays or objects at once; brackets
        inside strings do not count. */
    static bool nestsTooDeeply (const juce::String& text);
};
