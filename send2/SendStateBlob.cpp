#include "SendStateBlob.h"

void SendStateBlob::write (const juce::XmlElement& xml, juce::MemoryBlock& dest)
{
    dest.reset();
    {
        juce::MemoryOutputStream out (dest, false);
        out.writeInt ((int) kMagic);
        out.writeInt (0); // length, filled in below
        xml.writeTo (out, juce::XmlElement::TextFormat().singleLine());
        out.writeByte (0);
    }
    const auto length = (std::uint32_t) (dest.getSize() - (size_t) kHeaderSize - 1);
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

    const auto textSize = (size_t) std::min<std::uint64_t> (length, (std::uint64_t) (sizeInBytes - kHeaderSize));

    // The UTF-8 decoder may look past a truncated multi-byte sequence, so it gets a copy
    // with a terminating zero instead of the host's bytes.
    juce::HeapBlock<char> text (textSize + 4, true);
    std::memcpy (text.get(), bytes + kHeaderSize, textSize);
    return juce::parseXML (juce::String (juce::CharPointer_UTF8 (text.get())));
}
