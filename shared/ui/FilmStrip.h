#pragma once

#include "EmbeddedResources.h"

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

    int getNumFrames () const noexcept { return static_cast<int> (frames.size ()); }
    /** How many frames hold a decoded image. */
    int loadedFrameCount () const noexcept;

private:
    EmbeddedResources resources;
    juce::String prefix;
    int digits;
    std::vector<juce::Image> frames;
};
