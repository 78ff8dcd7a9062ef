#pragma once

#include <juce_core/juce_core.h>

/** The ping's cache file: the day of the last attempt and the last answer, so that a user
    is pinged at most once a day and a newer version learned earlier is still announced.
    read and write touch the file; the decisions are pure. [ping thread]
*/
class PingCache
{
public:
    /** The cache file's three members. */
    struct Data
    {
        juce::String lastPingDate;  // local "%Y-%m-%d" of the last attempt
        juce::String latestVersion; // last answer
        juce::String updateURL;     // last answer
    };

    /** "usage_ping_" + product + ".json" in folder. */
    static juce::File fileFor (const juce::File& folder, const juce::String& product);

    /** The file's members; empty ones for a missing, oversized or damaged file. */
    static Data read (const juce::File& file);

    /** Replaces the file in one step, creating its folder; failures are ignored. */
    static void write (const juce::File& file, const Data& data);

    /** True when the last attempt was on today: nothing is sent, the cached answer stands. */
    static bool attemptedOn (const Data& data, const juce::String& today);

    /** Takes the answer's latest version and link into data when the answer names a version
        (a text or a number); returns whether it did. */
    static bool takeAnswer (Data& data, const juce::var& answer);
};
