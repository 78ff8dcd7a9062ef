/*
 * Wraps a lookup function so that missing data has one form, null with size 0, and decodes images
 * from what it finds.
 */
#include "EmbeddedResources.h"

const void* EmbeddedResources::find (const juce::String& name, int& size) const
{
    size = 0;
    if (lookup == nullptr)
        return nullptr;

    const auto* data = lookup (name.toRawUTF8 (), size);
    // An empty resource counts as missing.
    if (data == nullptr || size <= 0)
    {
        size = 0;
        return nullptr;
    }
    return data;
}

juce::Image EmbeddedResources::loadImage (const juce::String& name) const
{
    int size = 0;
    if (const auto* data = find (name, size))
        return juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
    return {};
}
