#include "SendStateBlob.h"

namespace
{
/** Strict UTF-8 (no overlong forms, surrogates or code points above U+10FFFF). JUCE's
    string and XML code trust their input to be well-formed and can run past the end of
    a buffer on malformed sequences, so malformed text counts as damaged. */
bool isWellFormedUtf8 (const unsigned char* s, size_t size) noexcept
{
    size_t i = 0;
    while (i < size)
    {
        const unsigned c = s[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }

        int extra;
        std::uint32_t cp, min;
        if ((c & 0xE0) == 0xC0)
        {
            extra = 1;
            cp = c & 0x1F;
            min = 0x80;
        }
        else if ((c & 0xF0) == 0xE0)
        {
            extra = 2;
            cp = c & 0x0F;
            min = 0x800;
        }
        else if ((c & 0xF8) == 0xF0)
        {
            extra = 3;
            cp = c & 0x07;
            min = 0x10000;
        }
        else
        {
            return false;
        }

        if (size - i <= (size_t) extra)
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const unsigned next = s[i + (size_t) k];
            if ((next & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += (size_t) extra + 1;
    }
    return true;
}
} // namespace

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

    // The text ends at its first zero byte, as a C string would.
    const auto* textBytes = reinterpret_cast<const unsigned char*> (bytes + kHeaderSize);
    const auto zero = std::find (textBytes, textBytes + textSize, (unsigned char) 0);
    if (!isWellFormedUtf8 (textBytes, (size_t) (zero - textBytes)))
        return nullptr;

    // A zero-padded copy, so nothing reads past the host's bytes.
    juce::HeapBlock<char> text (textSize + 4, true);
    std::memcpy (text.get (), bytes + kHeaderSize, textSize);
    const juce::CharPointer_UTF8 start (text.get ());
    return juce::parseXML (juce::String (start, juce::CharPointer_UTF8 (text.get () + textSize)));
}
