#pragma once

#include "ArtworkItem.h"

#include <vector>

/** The list of images that the build writes for the generator. */
class ArtworkManifest
{
public:
    /** Reads "bundle base fileName style frame lastFrame width height" lines. On a malformed
        line, returns false and describes it in `error`. [main thread] */
    static bool read (const juce::File& file, std::vector<ArtworkItem>& items, juce::String& error);
};
