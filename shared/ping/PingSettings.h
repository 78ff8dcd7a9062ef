#pragma once

#include <juce_core/juce_core.h>

/** Where the ping goes and where its cache lives. The product takes them from the build
    settings and the user's application-data folder (fromBuild); tests put their own in
    place. */
struct PingSettings
{
    juce::String apiURL;    // base address of the web API; empty: no request is ever sent
    juce::String siteURL;   // root of the maker's web site, "https://host"
    juce::String apiKey;    // empty: no key header
    juce::File cacheFolder; // folder of the cache file
    juce::String hostPath;  // full path of the host application

    /** [any thread] */
    static PingSettings fromBuild ();

    /** True for hosts that never ping: Media Encoder, and the build step that loads a freshly
        built LV2 bundle to write its description, which is no use of the plug-in. */
    bool isHostWithoutPing () const;
};
