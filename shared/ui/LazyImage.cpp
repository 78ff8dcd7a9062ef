/*
 * Decodes an image on first use, keeps it, and retries while it is invalid.
 */
#include "LazyImage.h"

LazyImage::LazyImage (EmbeddedResources r, juce::String resourceName)
    : resources (r)
    , name (std::move (resourceName))
{
}

const juce::Image& LazyImage::get ()
{
    if (!image.isValid ())
        image = resources.loadImage (name);
    return image;
}
