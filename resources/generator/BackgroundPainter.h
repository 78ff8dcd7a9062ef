#pragma once

#include <juce_graphics/juce_graphics.h>

/** The editor backgrounds: the window, a header with the product name, panels that group
    the controls, and the captions and scale marks printed next to the controls at the
    places where the editors lay them out. Panels and bars are laid out around the
    editors' fixed control rectangles; value boxes sit in recesses printed where the look
    puts them; knobs whose film strip is shared by knobs of different kinds get their own
    scale here (stops and steps, a centre detent, or numbered detents). The second editions
    have no caption components, so every control's caption is printed here; the first
    editions print only what their own labels do not show.

    [any thread] Several drawing threads may call it at once. */
class BackgroundPainter
{
public:
    static juce::Image receiverTwo (int width, int height);
    static juce::Image sendTwo (int width, int height);
    static juce::Image receiverOne (int width, int height);
    static juce::Image sendOne (int width, int height);
};
