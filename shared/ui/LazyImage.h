#pragma once

#include "EmbeddedResources.h"

/** One embedded image, decoded the first time it is drawn and kept; a missing or
    undecodable image is tried again at the next use. [message thread] only. */
class LazyImage
{
public:
    LazyImage (EmbeddedResources resources, juce::String resourceName);

    /** The image, loading it when needed; invalid when missing. */
    const juce::Image& get ();

    bool isLoaded () const noexcept { return image.isValid (); }

private:
    EmbeddedResources resources;
    juce::String name;
    juce::Image image;
};
