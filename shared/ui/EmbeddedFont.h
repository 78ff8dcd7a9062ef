#pragma once

#include "EmbeddedResources.h"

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

    /** Empty when the resource was missing or could not be read. */
    juce::Typeface::Ptr getTypeface () const noexcept { return typeface; }

private:
    juce::Typeface::Ptr typeface;
    juce::String fallbackFamily;
};
