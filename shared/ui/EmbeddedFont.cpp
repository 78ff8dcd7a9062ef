/*
 * Loads one embedded font twice over: as a JUCE typeface for drawing, and as a FallbackFont that
 * knows which characters it covers. fontFor asks the second for a system font and otherwise
 * returns font (height).
 */
#include "EmbeddedFont.h"

#include <exception>

namespace
{
const void* fontData (const EmbeddedResources& resources, const juce::String& name, int& size)
{
    size = 0;
    return resources.find (name, size);
}
} // namespace

EmbeddedFont::EmbeddedFont (const EmbeddedResources& resources, const juce::String& resourceName,
                            juce::String family)
    : fallbackFamily (std::move (family))
    , otherScripts (
          [&]
          {
              int size = 0;
              const auto* data = fontData (resources, resourceName, size);
              // A missing resource passes null and 0, which leaves FallbackFont without any
              // coverage to compare text with.
              return FallbackFont (data, data != nullptr ? static_cast<size_t> (size) : 0);
          }())
{
    try
    {
        int size = 0;
        if (const auto* data = fontData (resources, resourceName, size))
            typeface = juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
    }
    catch (const std::exception&)
    {
        typeface = nullptr; // carry on with the fallback
    }
}

juce::Font EmbeddedFont::font (float height) const
{
    if (typeface != nullptr)
        return juce::Font (typeface).withHeight (height);
    return juce::Font (fallbackFamily, height, juce::Font::plain);
}

juce::Font EmbeddedFont::fontFor (const juce::String& text, float height) const
{
    // Without the embedded typeface the fallback family draws all text, and otherScripts is not
    // asked.
    if (typeface != nullptr)
        if (auto other = otherScripts.systemFontFor (text, height))
            return *other;
    return font (height);
}
