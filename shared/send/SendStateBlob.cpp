#include "SendStateBlob.h"

#include "SavedStateGuard.h"

void SendStateBlob::write (const juce::XmlElement& xml, juce::MemoryBlock& dest)
{
    dest.reset ();
    {
        juce::MemoryOutputStream out (dest, false);
        out.writeInt ((int) kMagic);
        out.writeInt (0); // length, filled in below
        xml.writeTo (out, juce::XmlElement::TextFormat ().singleLine ());
        out.writeByte (0);
    }
    const auto length = (std::uint32_t) (dest.getSize () - (size_t) kHeaderSize - 1);
    const auto le = juce::ByteOrder::swapIfBigEndian (length);
    dest.copyFrom (&le, 4, 4);
}

std::unique_ptr<juce::XmlElement> SendStateBlob::read (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= kHeaderSize)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != kMagic)
        return nullptr;

    const std::uint32_t length = juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length == 0)
        return nullptr;

    const auto textSize =
        (size_t) std::min<std::uint64_t> (length, (std::uint64_t) (sizeInBytes - kHeaderSize));

    // The text ends at its first zero byte, as a C string would; damaged or too deeply nested
    // text is refused before JUCE's decoder and parser see it.
    return SavedStateGuard::parseXml (bytes + kHeaderSize, textSize);
}
