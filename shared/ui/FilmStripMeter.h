#pragma once

#include "FilmStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A meter that shows one frame of a film strip, stretched over the component; the
    meters derive from it and choose the frame from their value.
    [message thread] only.
*/
class FilmStripMeter : public juce::Component
{
public:
    FilmStripMeter (EmbeddedResources resources, const juce::String& prefix, int digits, int numFrames,
                    int initialFrame);
    ~FilmStripMeter () override;

    void ensureFrameLoaded (int frame) { frames.ensureFrameLoaded (frame); }
    void paint (juce::Graphics& g) override;

    int getCurrentFrame () const noexcept { return currentFrame; }
    const FilmStrip& getFrames () const noexcept { return frames; }

protected:
    /** Shows the frame; true when it differs from the one shown, the only case that loads
        it and repaints. */
    bool showFrame (int frame);

private:
    FilmStrip frames;
    int currentFrame;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripMeter)
};
