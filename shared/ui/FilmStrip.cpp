#include "FilmStrip.h"

FilmStrip::FilmStrip (EmbeddedResources r, juce::String p, int d, int numFrames)
    : resources (r)
    , prefix (std::move (p))
    , digits (d)
    , frames (static_cast<size_t> (juce::jmax (0, numFrames)))
{
}

void FilmStrip::ensureFrameLoaded (int frame)
{
    if (frame < 0 || frame >= getNumFrames ())
        return;

    auto& image = frames[static_cast<size_t> (frame)];
    if (image.isValid ())
        return;

    image = resources.loadImage (resourceName (frame));
}

const juce::Image& FilmStrip::getFrame (int frame) const noexcept
{
    static const juce::Image none;
    if (frame < 0 || frame >= getNumFrames ())
        return none;
    return frames[static_cast<size_t> (frame)];
}

juce::String FilmStrip::resourceName (int frame) const
{
    return prefix + juce::String (frame).paddedLeft ('0', digits) + "_png";
}

int FilmStrip::loadedFrameCount () const noexcept
{
    int count = 0;
    for (const auto& image : frames)
        count += image.isValid () ? 1 : 0;
    return count;
}
