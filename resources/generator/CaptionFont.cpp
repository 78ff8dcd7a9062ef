/*
 * Turns caption text into vector outlines taken from one typeface shared by the whole process.
 * Drawing passes from drawCentred through drawIn to textPath; measuring and outlining hold a
 * mutex, while filling the finished path happens outside it, so threads can paint in parallel.
 * `at` reads the typeface without that lock, which is why `load` has to finish before drawing
 * starts.
 */
#include "CaptionFont.h"

juce::Typeface::Ptr& CaptionFont::typeface ()
{
    static juce::Typeface::Ptr face;
    return face;
}

bool CaptionFont::load (const juce::File& fontFile)
{
    juce::MemoryBlock data;
    if (!fontFile.loadFileAsData (data) || data.getSize () == 0)
        return false;

    // Stored before it is tested, so a failed parse also replaces a typeface loaded earlier.
    typeface () = juce::Typeface::createSystemTypefaceFor (data.getData (), data.getSize ());
    return typeface () != nullptr;
}

juce::Font CaptionFont::at (float height, float tracking)
{
    juce::Font font = typeface () != nullptr ? juce::Font (typeface ()) : juce::Font ();
    font.setHeight (height);
    font.setExtraKerningFactor (tracking);
    return font;
}

std::mutex& CaptionFont::outlineLock ()
{
    // Not recursive: code that holds it must not call textPath or widthOf, which would lock it
    // again.
    static std::mutex lock;
    return lock;
}

juce::Path CaptionFont::textPath (const juce::String& text, juce::Rectangle<float> area,
                                  juce::Justification justification, const juce::Font& font,
                                  float minimumHorizontalScale)
{
    const std::lock_guard<std::mutex> hold (outlineLock ());
    juce::GlyphArrangement glyphs;
    // One line at most.
    glyphs.addFittedText (font, text, area.getX (), area.getY (), area.getWidth (), area.getHeight (),
                          justification, 1, minimumHorizontalScale);
    juce::Path outline;
    glyphs.createPath (outline);
    return outline;
}

const juce::String& CaptionFont::minusSign ()
{
    // Built from the code point, so it does not depend on the encoding of the source file.
    static const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);
    return minus;
}

float CaptionFont::widthOf (const juce::Font& font, const juce::String& text)
{
    const std::lock_guard<std::mutex> hold (outlineLock ());
    return font.getStringWidthFloat (text);
}

void CaptionFont::drawIn (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                          juce::Justification justification, const juce::Font& font, juce::Colour colour,
                          float weight)
{
    const auto outline = textPath (text, area, justification, font);
    g.setColour (colour);
    g.fillPath (outline);
    if (weight > 0.0f)
        g.strokePath (outline, juce::PathStrokeType (weight, juce::PathStrokeType::curved));
}

void CaptionFont::drawCentred (juce::Graphics& g, const juce::String& text, juce::Point<float> centre,
                               const juce::Font& font, juce::Colour colour, float weight)
{
    // The box has slack so that centred text is not cut: text 60 wide at height 20 gets a box of
    // 80 by 30.
    const float width = widthOf (font, text) + font.getHeight ();
    const float height = font.getHeight () * 1.5f;
    drawIn (g, text, {centre.x - width / 2, centre.y - height / 2, width, height},
            juce::Justification::centred, font, colour, weight);
}
