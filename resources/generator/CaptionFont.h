#pragma once

#include <juce_graphics/juce_graphics.h>

#include <mutex>

/** The typeface that every caption and scale mark of the artwork is set in: the same
    Montserrat Regular file that the bundles embed for their editors.

    [any thread] for drawing, once `load` has run on the main thread. */
class CaptionFont
{
public:
    /** Loads the font file; returns false when it cannot be read or parsed.
        [main thread] Before any drawing starts. */
    static bool load (const juce::File& fontFile);

    /** Montserrat at a height in pixels, with optional extra letter spacing
        (a fraction of the height, as juce::Font takes it). */
    static juce::Font at (float height, float tracking = 0.0f);

    /** Draws text centred on a point, with the outline thickened a little so small
        captions stay legible once the editor draws the image at half size. */
    static void drawCentred (juce::Graphics& g, const juce::String& text, juce::Point<float> centre,
                             const juce::Font& font, juce::Colour colour, float weight = 0.0f);

    /** The outline of a line of text fitted into an area (squeezed horizontally down to
        `minimumHorizontalScale` before it is cut). */
    static juce::Path textPath (const juce::String& text, juce::Rectangle<float> area,
                                juce::Justification justification, const juce::Font& font,
                                float minimumHorizontalScale = 1.0f);

    /** The typographic minus sign, for negative numbers on scales. */
    static const juce::String& minusSign ();

    /** Width of a line of text. */
    static float widthOf (const juce::Font& font, const juce::String& text);

    /** Draws text inside a rectangle with a justification, thickened as above. */
    static void drawIn (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                        juce::Justification justification, const juce::Font& font, juce::Colour colour,
                        float weight = 0.0f);

private:
    static juce::Typeface::Ptr& typeface ();
    // The typeface's glyph outlines come from one font engine face, which is not safe to use
    // from several drawing threads at once.
    static std::mutex& outlineLock ();
};
