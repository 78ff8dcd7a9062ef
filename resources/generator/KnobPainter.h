#pragma once

#include <juce_graphics/juce_graphics.h>

/** Rotary knob frames: a dark body with a pointer, inside a ring whose lit arc shows the
    value from the 7-o'clock stop to the pointer. The area around the knob stays
    transparent so the editor's panel shows through.

    [any thread] Several drawing threads may call it at once. */
class KnobPainter
{
public:
    /** One frame of width × height pixels showing a position from 0 (left stop) to 1
        (right stop). */
    static juce::Image draw (int width, int height, double position);

    /** The angle of a position, in radians clockwise from 12 o'clock. */
    static float angleFor (double position);

private:
    static juce::Image body (int width, int height);
};
