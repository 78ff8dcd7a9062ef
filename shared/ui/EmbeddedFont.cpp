#include "EmbeddedFont.h"

#include <exception>

EmbeddedFont::EmbeddedFont (const EmbeddedResources& resources, const juce::String& resourceName,
                            juce::String family)
    : fallbackFamily (std::move (family))
{
    try
    {
        int size = 0;
        if (const auto* data = resources.find (resourceName, size))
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
