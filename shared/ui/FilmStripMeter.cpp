/*
 * Holds the current frame number and leaves decoding and drawing to its film strip.
 */
#include "FilmStripMeter.h"

FilmStripMeter::FilmStripMeter (EmbeddedResources resources, const juce::String& prefix, int digits,
                                int numFrames, int initialFrame)
    : frames (resources, prefix, digits, numFrames)
    , currentFrame (initialFrame)
{
}

FilmStripMeter::~FilmStripMeter () = default;

bool FilmStripMeter::showFrame (int frame)
{
    if (frame == currentFrame)
        return false;

    currentFrame = frame;
    // Decoded before the repaint at the last stored size; paint decodes again only when the area's
    // pixel size has changed.
    ensureFrameLoaded (frame);
    repaint ();
    return true;
}

void FilmStripMeter::paint (juce::Graphics& g)
{
    frames.drawFrameFitted (g, currentFrame, getLocalBounds ());
}
