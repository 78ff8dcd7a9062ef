/*
 * Gathers the ping's settings from build-time strings and from folders known at run time, and
 * tells by the host's path whether that host pings.
 */
#include "PingSettings.h"

// Build settings (see README); empty when the build did not define them.
#ifndef QUORRIN_PING_API_URL
#define QUORRIN_PING_API_URL ""
#endif
#ifndef QUORRIN_SITE_URL
#define QUORRIN_SITE_URL ""
#endif
#ifndef QUORRIN_PING_API_KEY
#define QUORRIN_PING_API_KEY ""
#endif

PingSettings PingSettings::fromBuild ()
{
    PingSettings s;
    s.apiURL = QUORRIN_PING_API_URL;
    s.siteURL = QUORRIN_SITE_URL;
    s.apiKey = QUORRIN_PING_API_KEY;

    auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
#if JUCE_MAC
    // On macOS JUCE returns the user's Library folder, so this subfolder is added by hand.
    appData = appData.getChildFile ("Application Support");
#endif
    s.cacheFolder = appData.getChildFile ("QuorrinDSP");
    s.hostPath = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName ();
    return s;
}

bool PingSettings::isHostWithoutPing () const
{
    // The first test matches anywhere in the path, the second only the exact file name.
    return hostPath.containsIgnoreCase ("Media Encoder") ||
           juce::File (hostPath).getFileName () == "juce_lv2_helper";
}
