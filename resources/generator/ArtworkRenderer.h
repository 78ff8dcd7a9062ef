#pragma once

#include "ArtworkManifest.h"

#include <juce_graphics/juce_graphics.h>

/** Draws the picture that a manifest item names by its style.

    [any thread] */
class ArtworkRenderer
{
public:
    /** The picture at the item's exact size; an invalid image for an unknown style. */
    static juce::Image render (const ArtworkItem& item);
};
