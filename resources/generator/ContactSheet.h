#pragma once

#include "ArtworkManifest.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** One review picture per bundle: every frame of each strip in a grid (numbered), then the
    fixed images and the backgrounds at their own size, on the panel colour the editors
    draw them on.

    [any thread] One thread per sheet. */
class ContactSheet
{
public:
    struct Entry
    {
        const ArtworkItem* item;
        juce::Image image;
    };

    /** Lays out a bundle's entries, in manifest order, grouped by strip name. */
    static juce::Image make (const juce::String& bundle, const std::vector<Entry>& entries);
};
