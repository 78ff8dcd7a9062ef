#pragma once

#include "EmbeddedResources.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The numbered frames of one embedded film strip, decoded one at a time on first use and
    kept for the strip's life, so showing a value never decodes the whole strip.

    Frame n's resource is prefix + n zero-padded to `digits` + "_png".
    [message thread] only.
*/
class FilmStrip
{
public:
    FilmStrip (EmbeddedResources resources, juce::String prefix, int digits, int numFrames);

    /** Loads frame n unless it is loaded; numbers outside 0..numFrames-1 are ignored.
        A missing or undecodable frame stays empty and is tried again next time. */
    void ensureFrameLoaded (int frame);

    /** Frame n after ensureFrameLoaded; invalid when out of range or not loaded. */
    const juce::Image& getFrame (int frame) const noexcept;

    /** The resource name of frame n. */
    juce::String resourceName (int frame) const;

    /** Keeps frames decoded from now on at this pixel size instead of their own, so a
        meter that redraws every tick blits them instead of resampling them (and holds a
        quarter of the memory). A new size drops the frames kept so far; 0 x 0 keeps the
        images' own size. */
    void setStoredSize (int width, int height);

    /** Draws frame n stretched over the area, keeping frames at the area's pixel size on
        this display (setStoredSize); nothing when the frame is missing. */
    void drawFrameFitted (juce::Graphics& g, int frame, juce::Rectangle<int> area);

    int getNumFrames () const noexcept { return static_cast<int> (frames.size ()); }
    /** How many frames hold a decoded image. */
    int loadedFrameCount () const noexcept;

private:
    EmbeddedResources resources;
    juce::String prefix;
    int digits;
    std::vector<juce::Image> frames;
    int storedWidth = 0;
    int storedHeight = 0;
};
