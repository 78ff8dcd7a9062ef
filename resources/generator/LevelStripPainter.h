#pragma once

#include <juce_graphics/juce_graphics.h>

/** The vertical strips: the level meter, the gate and threshold handles drawn over it,
    and the first-edition Receiver's threshold slider with its printed scale.

    The level meter and the handles share one track geometry, relative to the image size,
    so a handle frame drawn over a meter frame at any size lines up with it: the handle
    for a value sits at the height where the meter shows that level.

    [any thread] Several drawing threads may call it at once. */
class LevelStripPainter
{
public:
    /** The meter track inside an area of any size (the image, or the meter's place in an
        editor). */
    static juce::Rectangle<float> trackIn (juce::Rectangle<float> area);

    /** Height in an area of a level fraction (0 = bottom of the track, 1 = top). */
    static float yFor (juce::Rectangle<float> area, double fraction);

    /** Level meter frame 0 to 128: lit segments up to (frame / 128) of the -60..0 dB scale. */
    static juce::Image levelFrame (int width, int height, int frame);

    /** A handle at a level fraction, shading the part of the meter below it. */
    static juce::Image handleFrame (int width, int height, double fraction);

    /** First-edition threshold slider frame 0 to 128 (proportion frame / 128), drawn for
        the scale image's place beside it. */
    static juce::Image scaledThresholdFrame (int width, int height, int frame);

    /** The printed numbers of the first-edition threshold slider's scale (the ticks are
        printed on the background, outside the slider's rails, at `thresholdScaleY`). */
    static juce::Image thresholdScale (int width, int height);

    /** Height in the editor of a threshold value's scale mark, for a slider whose frame the
        look draws from `top` (the slider area's top edge). */
    static float thresholdScaleY (float top, double proportion);
};
