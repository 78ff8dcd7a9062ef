/*
 * Packs an XML element into one block of bytes and unpacks it again. Writing fills in the text
 * length last, since it is known only once the text is there. Reading checks size, magic, length
 * and encoding in turn and gives null at the first that fails.
 */
#include "ReceiverStateBlob.h"

void ReceiverStateBlob::write (const juce::XmlElement& element, juce::MemoryBlock& dest)
{
    dest.reset();
    {
        // The stream trims dest to the bytes written when it is destroyed, so the size is right
        // only after this scope.
        juce::MemoryOutputStream out (dest, false);
        out.writeInt ((int) kMagic);
        out.writeInt (0);
        element.writeTo (out, juce::XmlElement::TextFormat().singleLine());
        out.writeByte (0);
    }

    // The header and the closing 0 are not counted: a block of 109 bytes stores 100.
    const auto textLength = (juce::uint32) dest.getSize() - (juce::uint32) (kHeaderSize + 1);
    // Little-endian whatever the machine, as the stored format requires.
    auto* bytes = static_cast<juce::uint8*> (dest.getData());
    // A length of 300 (0x12C) is stored as 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = (juce::uint8) (textLength >> (8 * i));
}

std::unique_ptr<juce::XmlElement> ReceiverStateBlob::read (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < kHeaderSize + 1)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != kMagic)
        return {};

    const auto storedLength = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    // Read as signed, so a length of 0x80000000 or more turns negative and is refused too.
    if (storedLength <= 0)
        return {};

    const char* text = bytes + kHeaderSize;
    const int available = std::min (storedLength, sizeInBytes - kHeaderSize);
    int length = 0;
    while (length < available && text[length] != 0)
        ++length;

    // Damaged bytes are refused here rather than handed to the UTF-8 decoder.
    if (length == 0 || ! juce::CharPointer_UTF8::isValidString (text, length))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, length));
}
