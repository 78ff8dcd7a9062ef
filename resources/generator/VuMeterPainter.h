#pragma once

#include <juce_graphics/juce_graphics.h>

/** Gain-reduction meter frames: a needle meter whose dB scale sits where the meter's
    frame-choosing table puts each value, so frame 85 points at 0 dB and frame 0 at 22 dB.
    A coloured arc between 0 dB and the needle shows how much is taken away.

    [any thread] Several drawing threads may call it at once. */
class VuMeterPainter
{
public:
    /** One opaque frame (0 to 85) of width × height pixels. */
    static juce::Image draw (int width, int height, int frame);

    /** Needle angle of a (possibly fractional) frame, radians clockwise from 12 o'clock. */
    static float angleForFrame (double frame);

private:
    static juce::Image face (int width, int height);
};
