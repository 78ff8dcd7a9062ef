#pragma once

#include <juce_core/juce_core.h>

/** One image the build asks for: where it goes, how it is drawn and at what size.
    The build writes the list (one line per image) from its table of resource names. */
struct ArtworkItem
{
    juce::String bundle;   // folder of one plug-in's set
    juce::String base;     // strip or image name, without frame number
    juce::String fileName; // the PNG file; its name becomes the resource name
    juce::String style;    // what to draw
    int frame = 0;
    int lastFrame = 0;
    int width = 0;
    int height = 0;

    /** Items with equal keys are the same picture. */
    juce::String pictureKey () const;
};
