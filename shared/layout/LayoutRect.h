#pragma once

/** A rectangle of an editor's fixed layout, in pixels from the window's top left corner.
    Plain integers, so that what has no editor (the artwork generator, the build scripts
    that click the editors in a host) reads the same numbers as the editor does. */
struct LayoutRect
{
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    constexpr int right () const { return x + w; }
    constexpr int bottom () const { return y + h; }

    /** As any rectangle built from (x, y, width, height), e.g. juce::Rectangle<int>. */
    template <typename Rectangle>
    constexpr Rectangle as () const
    {
        return Rectangle (x, y, w, h);
    }

    constexpr bool operator== (const LayoutRect& other) const
    {
        return x == other.x && y == other.y && w == other.w && h == other.h;
    }
};
