#pragma once

#include <juce_graphics/juce_graphics.h>

/** PNG encoding tuned for build speed. Encoding, not drawing, is most of the generator's
    work; a lighter deflate setting and a fixed row filter make it several times quicker
    for files only slightly larger than the framework's writer makes.

    [any thread] */
class PngEncoder
{
public:
    /** The image as PNG bytes (RGBA when it has alpha, RGB otherwise); empty on failure. */
    static juce::MemoryBlock encode (const juce::Image& image);
};
