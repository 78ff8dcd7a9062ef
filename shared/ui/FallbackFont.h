#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <optional>

/** Finds a font of the system for text that an embedded font has no glyphs for.

    JUCE 7 draws a character that a face lacks as that face's empty box and looks no
    further, so text in another script (a preset named in Japanese, an emoji, a musical
    sign) would show as boxes. This knows which characters the embedded face maps and asks
    the system's font configuration (fontconfig on Linux) for an outline font that has the
    others, preferring the one that has them all. Where the system has none, or on platforms
    without fontconfig, there is no fallback and the embedded face draws its boxes.
    [message thread] only.
*/
class FallbackFont
{
public:
    /** fontData: the embedded font file (TrueType or OpenType) in memory; nothing is kept
        of it but the set of characters it maps. No data, or data that is no font: every
        text counts as covered, so the embedded face is always used. */
    FallbackFont (const void* fontData, size_t size);
    ~FallbackFont ();

    /** True when the embedded face has a glyph for every character of text that draws
        (control characters such as a line break do not count). */
    bool covers (const juce::String& text) const;

    /** A font of the system, at that height, with glyphs for the characters of text that the
        embedded face lacks (all of them, or else the most); none when it covers the text or
        the system has no such font. */
    std::optional<juce::Font> systemFontFor (const juce::String& text, float height) const;

private:
    struct Coverage;
    std::unique_ptr<Coverage> coverage;
};
