#pragma once

#include <juce_graphics/juce_graphics.h>

/** The fixed images of toggles, slide switches and selector pads. Each state is drawn so
    it reads at a glance: an unlit key says OFF, a lit key has a glowing lamp, the settings
    sync key has its own lamp colour and word for "on, alone" and "on, joined".

    [any thread] Several drawing threads may call it at once. */
class ButtonPainter
{
public:
    enum class Key
    {
        off,
        on,
        syncActive,
        syncJoined
    };

    /** A push key with a lamp and a word. */
    static juce::Image key (int width, int height, Key state);

    /** A slide switch: thumb left when off, right and lit in `colour` when on. */
    static juce::Image slideSwitch (int width, int height, bool on, juce::Colour colour);

    /** A selector pad without a word (the editor prints the number above it). */
    static juce::Image pad (int width, int height, bool on);
};
