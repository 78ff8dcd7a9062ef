#pragma once

#include <juce_graphics/juce_graphics.h>

/** The embedded images and font of one bundle, reached through the lookup function that
    juce_add_binary_data generates (Receiver2Resources::getNamedResource and its siblings).

    Editors take this instead of a bundle's namespace, so the same editor code runs with a
    bundle's artwork, another bundle's, or none at all (builds without the artwork, where
    every image is missing and nothing is drawn for it).

    [message thread] for decoding; the lookup itself is thread-free.
*/
class EmbeddedResources
{
public:
    using Lookup = const char* (*) (const char* resourceNameUTF8, int& dataSizeInBytes);

    EmbeddedResources () = default;
    explicit EmbeddedResources (Lookup lookupFunction)
        : lookup (lookupFunction)
    {
    }

    /** The resource's bytes, or nullptr with size 0 when it is missing. */
    const void* find (const juce::String& name, int& size) const;

    /** The decoded image, or an invalid image when the resource is missing or undecodable. */
    juce::Image loadImage (const juce::String& name) const;

    bool hasLookup () const noexcept { return lookup != nullptr; }
    Lookup getLookup () const noexcept { return lookup; }

private:
    Lookup lookup = nullptr;
};
