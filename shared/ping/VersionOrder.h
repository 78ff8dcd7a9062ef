#pragma once

#include <juce_core/juce_core.h>

/** How the ping orders versions: the server's latest against the edition's own. [any thread] */
class VersionOrder
{
public:
    /** True when latest is newer than own: both are compared from their first decimal digit
        on, part by part at ".", each part by its leading digits, missing parts as 0. */
    static bool isNewer (const juce::String& latest, const juce::String& own);

private:
    static juce::StringArray parts (const juce::String& version);
    static int compareParts (const juce::String& a, const juce::String& b);
};
