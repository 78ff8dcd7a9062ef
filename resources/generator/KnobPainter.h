#pragma once

#include <juce_graphics/juce_graphics.h>

/** Rotary knob frames: a dark body with a pointer, inside a ring that can light the value
    from the 7-o'clock stop to the pointer. The area around the knob stays transparent so
    the editor's panel shows through.

    [any thread] Several drawing threads may call it at once. */
class KnobPainter
{
public:
    struct Options
    {
        /** Dots for both stops and nine steps between them, drawn into every frame. Strips
            shared by knobs of different kinds leave them out: the background prints each
            knob's own scale. */
        bool scaleDots = true;
        /** Light the ring from the left stop to the pointer. Without it the value shows as
            the pointer and a lit mark on the ring only, which reads right for a knob whose
            neutral point is in the middle as well as for one that starts at a stop. */
        bool valueArc = true;
        /** The size the editor stretches the frame to, when it is not the frame's own
            proportion: the knob is drawn so it comes out round there. Empty: the frame's
            own size. */
        juce::Point<int> shownSize;
    };

    /** One frame of width × height pixels showing a position from 0 (left stop) to 1
        (right stop). */
    static juce::Image draw (int width, int height, double position, const Options& options);

    /** The angle of a position, in radians clockwise from 12 o'clock. */
    static float angleFor (double position);

    /** Radius of the ring's centre line, as a fraction of the shorter side of the area the
        knob is drawn in: backgrounds print scales just outside it. */
    static constexpr float kRingRadius = 0.405f;
    /** Outer edge of the lit ring, same measure. */
    static constexpr float kRingOuterRadius = 0.45f;

private:
    static juce::Image body (int width, int height, const Options& options);
};
