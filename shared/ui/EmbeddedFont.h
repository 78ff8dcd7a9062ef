#pragma once

#include "EmbeddedResources.h"
#include "FallbackFont.h"

/** A font family embedded in a bundle, loaded from memory once as a typeface.

    Fonts are built from that typeface: asking for the family by name does not find an
    embedded face on Linux and silently falls back to another font.
    [message thread] only.
*/
class EmbeddedFont
{
public:
    /** Loads the typeface from the resource; when that fails, fonts fall back to the family
        by name (the system's default where it has no such family). */
    EmbeddedFont (const EmbeddedResources& resources, const juce::String& resourceName,
                  juce::String fallbackFamily);

    /** The embedded face at the given height. */
    juce::Font font (float height) const;

    /** The font to draw text with: the embedded face, or for text with characters it has no
        glyphs for, a font of the system that has them where there is one (FallbackFont).
        Text the face covers is always drawn in the face, exactly as font (height). */
    juce::Font fontFor (const juce::String& text, float height) const;

    /** Empty when the resource was missing or could not be read. */
    juce::Typeface::Ptr getTypeface () const noexcept { return typeface; }

private:
    juce::Typeface::Ptr typeface;
    juce::String fallbackFamily;
    FallbackFont otherScripts;
};
