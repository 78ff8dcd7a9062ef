/*
 * Pins down the byte format of the saved state and how its reader treats damage. A small sample
 * tree is written to a blob, which is checked byte by byte, compared with the framework's output,
 * read back, and then corrupted in one way after another. A blob is four magic bytes, a
 * little-endian 32-bit text length, the XML text and a zero byte, so it is nine bytes longer than
 * its text.
 */
#include "ReceiverStateBlob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock blobOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    ReceiverStateBlob::write (xml, block);
    return block;
}

juce::XmlElement sampleState()
{
    juce::XmlElement root ("Parameters");
    auto* p = root.createNewChildElement ("PARAM");
    p->setAttribute ("id", "attack");
    p->setAttribute ("value", 123.0);
    return root;
}

// Overwrites only bytes 4 to 7, lowest byte first, and leaves the block's size alone, so header
// and contents can disagree. A length of 30 becomes 1E 00 00 00.
void putLength (juce::MemoryBlock& block, juce::uint32 length)
{
    auto* b = static_cast<juce::uint8*> (block.getData());
    for (int i = 0; i < 4; ++i)
        b[4 + i] = (juce::uint8) (length >> (8 * i));
}
} // namespace

TEST (ReceiverStateBlob, LayoutIsMagicLengthSingleLineXmlAndATrailingZero)
{
    const auto block = blobOf (sampleState());
    const auto* b = static_cast<const juce::uint8*> (block.getData());
    ASSERT_GT (block.getSize(), 9u);

    EXPECT_EQ (std::string ((const char*) b, 4), "VC2!");
    // The top byte is widened to unsigned before the shift, since a promoted int shifted by 24
    // could run into the sign bit.
    const juce::uint32 length = b[4] | (b[5] << 8) | (b[6] << 16) | ((juce::uint32) b[7] << 24);
    EXPECT_EQ (length, block.getSize() - 9);
    EXPECT_EQ (b[block.getSize() - 1], 0);

    const juce::String text = juce::String::fromUTF8 ((const char*) b + 8, (int) length);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.contains ("<PARAM id=\"attack\" value=\"123.0\"/>")) << text;

    // The framework's own writer gives the same bytes.
    juce::MemoryBlock framework;
    juce::AudioProcessor::copyXmlToBinary (sampleState(), framework);
    EXPECT_EQ (framework, block);

    // Writing into a used block replaces its contents.
    juce::MemoryBlock reused (1000, true);
    ReceiverStateBlob::write (sampleState(), reused);
    EXPECT_EQ (reused, block);
}

TEST (ReceiverStateBlob, ReadsBackWhatItWrote)
{
    const auto block = blobOf (sampleState());
    auto xml = ReceiverStateBlob::read (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    // The false makes the order of attributes count as well.
    EXPECT_TRUE (xml->isEquivalentTo (std::make_unique<juce::XmlElement> (sampleState()).get(), false));
}

TEST (ReceiverStateBlob, DamagedBlocksYieldNoElement)
{
    const auto good = blobOf (sampleState());
    const int size = (int) good.getSize();

    struct Case
    {
        const char* what;
        std::function<juce::MemoryBlock()> make;
        bool readable;
    };

    const Case cases[] = {
        {"empty", [] { return juce::MemoryBlock(); }, false},
        {"8 bytes", [&] { return juce::MemoryBlock (good.getData(), 8); }, false},
        {"header and one byte",
         [&]
         {
             auto b = juce::MemoryBlock (good.getData(), 9);
             return b;
         },
         false},
        {"other magic",
         [&]
         {
             auto b = good;
             b[0] = 'X';
             return b;
         },
         false},
        {"big-endian magic",
         [&]
         {
             auto b = good;
             std::swap (b[0], b[3]);
             std::swap (b[1], b[2]);
             return b;
         },
         false},
        {"length 0",
         [&]
         {
             auto b = good;
             putLength (b, 0);
             return b;
         },
         false},
        {"negative length",
         [&]
         {
             // As a signed 32-bit number this is the lowest possible value, while the next case is
             // -1.
             auto b = good;
             putLength (b, 0x80000000u);
             return b;
         },
         false},
        {"length -1",
         [&]
         {
             auto b = good;
             putLength (b, 0xFFFFFFFFu);
             return b;
         },
         false},
        {"length beyond the block",
         [&]
         {
             // Too large a length alone is no error: 1073741824 is far past the end, but the whole
             // text is present and must still be read. The next case also claims more than it
             // holds, but there the closing tag is lost.
             auto b = good;
             putLength (b, 1u << 30);
             return b;
         },
         true},
        {"cut in the XML", [&] { return juce::MemoryBlock (good.getData(), (size_t) size - 20); }, false},
        {"zero byte inside the XML",
         [&]
         {
             // Byte 60 is offset 52 in the text, beyond the 38-character XML declaration and
             // before the closing tag.
             auto b = good;
             b[60] = 0;
             return b;
         },
         false},
        {"not XML",
         []
         {
             juce::MemoryBlock b;
             juce::MemoryOutputStream out (b, false);
             out.writeInt ((int) ReceiverStateBlob::kMagic);
             out.writeInt (12);
             out.write ("hello world!", 12);
             // Flushing trims b to the 20 bytes written, as the stream may have grown it further;
             // it has to happen before b is returned.
             out.flush();
             return b;
         },
         false},
        {"bad UTF-8",
         [&]
         {
             auto b = good;
             // C3 opens a two-byte UTF-8 sequence that 28, an opening parenthesis, cannot
             // continue. Counted from the end, past the final zero, both bytes fall inside the
             // closing tag.
             b[size - 8] = (char) 0xC3;
             b[size - 7] = (char) 0x28;
             return b;
         },
         false},
        {"length shorter than the text",
         [&]
         {
             auto b = good;
             // Thirty characters end within the XML declaration, before the root element begins.
             putLength (b, 30);
             return b;
         },
         false},
    };

    for (const auto& c : cases)
    {
        const auto block = c.make();
        auto xml = ReceiverStateBlob::read (block.getData(), (int) block.getSize());
        EXPECT_EQ (xml != nullptr, c.readable) << c.what;
    }

    EXPECT_EQ (ReceiverStateBlob::read (nullptr, 100), nullptr);
    EXPECT_EQ (ReceiverStateBlob::read (good.getData(), -1), nullptr);
}
