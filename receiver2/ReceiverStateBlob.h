#pragma once

#include <juce_core/juce_core.h>

/** The Receivers' host-saved state: the magic "VC2!", the length of the XML text, the XML
    text on one line and a 0 byte (the framework's packed XML form).

    Pure functions. [any thread]
*/
class ReceiverStateBlob
{
public:
    static constexpr juce::uint32 kMagic = 0x21324356;
    static constexpr int kHeaderSize = 8;

    /** Replaces the contents of dest with the blob of the element. */
    static void write (const juce::XmlElement& element, juce::MemoryBlock& dest);

    /** The element of a blob, or null when the bytes are no blob: too short, another magic,
        a length of 0 or less, text that is not UTF-8 or not XML. A stored length larger
        than the block is cut to the bytes present; the text ends at the first 0 byte. */
    static std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);
};
