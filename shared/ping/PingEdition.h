#pragma once

#include <juce_core/juce_core.h>

/** Which product pings: each Receiver edition hands in its own name and version. The name
    also names the cache file; the version is sent and compared with the server's latest. */
struct PingEdition
{
    juce::String product;
    juce::String version;
};
