#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The Send's host-saved state: the parameter tree as JUCE's binary XML.

    Layout (little-endian): magic "VC2!" (0x21324356), the unsigned byte length of the
    XML text, the XML text on one line with the standard declaration, a zero byte.

    [message thread] both members.
*/
class SendStateBlob
{
public:
    static constexpr std::uint32_t kMagic = 0x21324356;
    static constexpr int kHeaderSize = 8;

    /** Replaces dest with the blob of xml. */
    static void write (const juce::XmlElement& xml, juce::MemoryBlock& dest);

    /** The XML element in a blob, or null when there are 8 bytes or fewer, the magic differs,
        the length is 0, or SavedStateGuard refuses the text or it does not parse. The text is the first
        min(length, size - 8) bytes after the header; nothing outside the given bytes is read. */
    static std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);
};
