/*
 * Decodes strip frames on demand into one slot per frame, at their own size or at a shared stored
 * size. Drawing first settles the stored size from the area and the display scale, then loads the
 * frame, then paints it. A size change after loading would drop the frame just decoded.
 */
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
    // Both stored sides must be above zero, so an area collapsed in one direction leaves the frame
    // at its decoded size.
    if (image.isValid () && storedWidth > 0 && storedHeight > 0 &&
        (image.getWidth () != storedWidth || image.getHeight () != storedHeight))
        image = image.rescaled (storedWidth, storedHeight, juce::Graphics::highResamplingQuality);
}

void FilmStrip::setStoredSize (int width, int height)
{
    width = juce::jmax (0, width);
    height = juce::jmax (0, height);
    if (width == storedWidth && height == storedHeight)
        return;

    storedWidth = width;
    storedHeight = height;
    // The slots are emptied, not removed, so the frame count and the range checks stay as they
    // were.
    for (auto& image : frames)
        image = {};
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

void FilmStrip::drawFrameFitted (juce::Graphics& g, int frame, juce::Rectangle<int> area)
{
    // A 40 x 100 area at scale 1.5 stores its frames at 60 x 150 pixels.
    const float scale = g.getInternalContext ().getPhysicalPixelScaleFactor ();
    setStoredSize (juce::roundToInt (static_cast<float> (area.getWidth ()) * scale),
                   juce::roundToInt (static_cast<float> (area.getHeight ()) * scale));

    ensureFrameLoaded (frame);
    const auto& image = getFrame (frame);
    if (image.isValid () && !g.getClipBounds ().isEmpty ())
        g.drawImage (image, area.toFloat ());
}
