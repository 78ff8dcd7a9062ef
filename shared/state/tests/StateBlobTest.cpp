/*
 * Pins down the binary form of a saved state: four magic bytes, a 32-bit little-endian length, the
 * XML on a single line and a zero byte. Blocks are built with StateBlob::write from two small
 * sample states, or loaded from the stored files, and handed to StateBlob::read. The layout tests
 * demand exact bytes, and compare them with the framework's own writer. The damage tests copy a
 * good block, spoil one part of it and check whether reading gives an element or null.
 */
#include "StateBlob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace
{
juce::MemoryBlock blobOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    StateBlob::write (xml, block);
    return block;
}

/** A Receiver's state: parameters only. */
juce::XmlElement receiverState ()
{
    juce::XmlElement root ("Parameters");
    auto* p = root.createNewChildElement ("PARAM");
    p->setAttribute ("id", "attack");
    p->setAttribute ("value", 123.0);
    return root;
}

/** A Send's state: its parameters and the lookahead property. */
juce::XmlElement sendState ()
{
    juce::XmlElement xml ("Parameters");
    xml.setAttribute ("lookaheadMs", 200);
    auto* p = xml.createNewChildElement ("PARAM");
    p->setAttribute ("id", "gate");
    p->setAttribute ("value", -20.0);
    return xml;
}

// Overwrites bytes 4 to 7, lowest byte first, and leaves the text alone, so the header can be made
// to lie about it: 30 becomes 1E 00 00 00. The block must already hold at least 8 bytes.
void putLength (juce::MemoryBlock& block, juce::uint32 length)
{
    auto* b = static_cast<juce::uint8*> (block.getData ());
    for (int i = 0; i < 4; ++i)
        b[4 + i] = (juce::uint8) (length >> (8 * i));
}

std::vector<char> bytesOf (const juce::MemoryBlock& b)
{
    return {static_cast<const char*> (b.getData ()), static_cast<const char*> (b.getData ()) + b.getSize ()};
}

// The same patch for a byte vector, which must also hold the 8 header bytes already.
void putLength (std::vector<char>& b, std::uint32_t length)
{
    for (int i = 0; i < 4; ++i)
        b[(size_t) (4 + i)] = (char) ((length >> (8 * i)) & 0xff);
}

const juce::File storedFolder{QUORRIN_STORED_STATE_DIR};
} // namespace

TEST (StateBlob, LayoutIsMagicLengthSingleLineXmlAndATrailingZero)
{
    const struct
    {
        const char* what;
        juce::XmlElement state;
        const char* contains;
    } samples[] = {
        {"Receiver", receiverState (), "<PARAM id=\"attack\" value=\"123.0\"/>"},
        {"Send", sendState (), "lookaheadMs=\"200\""},
    };

    for (const auto& sample : samples)
    {
        SCOPED_TRACE (sample.what);
        const auto block = blobOf (sample.state);
        const auto* b = static_cast<const juce::uint8*> (block.getData ());
        // Guards the header reads below and the subtraction of 9, which would wrap round on a
        // smaller unsigned size.
        ASSERT_GT (block.getSize (), 9u);

        EXPECT_EQ (std::string ((const char*) b, 4), "VC2!");
        // Assembled by hand so that the check does not depend on the machine's byte order. The
        // cast keeps a top byte of 0x80 or more from being shifted into the sign bit of an int.
        const juce::uint32 length = b[4] | (b[5] << 8) | (b[6] << 16) | ((juce::uint32) b[7] << 24);
        EXPECT_EQ (length, juce::ByteOrder::littleEndianInt (b + 4));
        // The 9 bytes outside the text are 4 of magic, 4 of length and the closing zero, which the
        // length does not count.
        EXPECT_EQ (length, block.getSize () - 9);
        EXPECT_EQ (b[block.getSize () - 1], 0);

        const juce::String text = juce::String::fromUTF8 ((const char*) b + 8, (int) length);
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;
        EXPECT_FALSE (text.containsAnyOf ("\r\n"));
        EXPECT_TRUE (text.contains (sample.contains)) << text;

        // The framework's own writer gives the same bytes.
        juce::MemoryBlock framework;
        juce::AudioProcessor::copyXmlToBinary (sample.state, framework);
        EXPECT_EQ (framework, block);

        // Writing into a used block replaces its contents.
        juce::MemoryBlock reused (1000, true);
        StateBlob::write (sample.state, reused);
        EXPECT_EQ (reused, block);

        auto back = StateBlob::read (block.getData (), (int) block.getSize ());
        ASSERT_NE (back, nullptr);
        // With false the order of the attributes has to match as well.
        EXPECT_TRUE (back->isEquivalentTo (&sample.state, false));
    }
}

// The states in stored/ were written by both Receivers' and both Sends' codecs before there
// was one: read and written again, each gives back its bytes exactly.
TEST (StateBlob, WritesTheBytesEveryPlugInWroteBefore)
{
    int states = 0;
    for (const auto& file : storedFolder.findChildFiles (juce::File::findFiles, false, "*.state"))
    {
        SCOPED_TRACE (file.getFileName ());
        juce::MemoryBlock stored;
        ASSERT_TRUE (file.loadFileAsData (stored));

        auto xml = StateBlob::read (stored.getData (), (int) stored.getSize ());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (blobOf (*xml), stored);
        ++states;
    }
    // Without this count an empty or wrong folder would pass, since the loop would have nothing to
    // compare.
    EXPECT_EQ (states, 4) << "one state of each plug-in";
}

TEST (StateBlob, DamagedBlocksYieldNoElement)
{
    const auto good = blobOf (receiverState ());
    const int size = (int) good.getSize ();

    struct Case
    {
        const char* what;
        // Run only when the case's turn comes; the lambdas refer to good and size, which must
        // outlive the table.
        std::function<juce::MemoryBlock ()> make;
        // True where reading must still give an element in spite of the wrong header.
        bool readable;
    };

    const Case cases[] = {
        {"empty", [] { return juce::MemoryBlock (); }, false},
        {"8 bytes", [&] { return juce::MemoryBlock (good.getData (), 8); }, false},
        {"header and one byte",
         [&]
         {
             // The single text byte is there, but the length field still promises the whole text.
             auto b = juce::MemoryBlock (good.getData (), 9);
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
             // Turns the magic into \"!2CV\", the order a big-endian writer would leave.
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
             auto b = good;
             // As a signed 32-bit number this is -2147483648, the lowest there is.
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
             auto b = good;
             // Far more than the block holds, yet readable: the text is complete, so the reader
             // has to go by the end of the block and not by the claimed length.
             putLength (b, 1u << 30);
             return b;
         },
         true},
        {"largest length a block can hold",
         [&]
         {
             auto b = good;
             // 2147483647 is the highest positive 32-bit length. One more is the negative case
             // above, so the two rows mark the border between a length that is cut to the block
             // and one that is refused.
             putLength (b, 0x7FFFFFFFu);
             return b;
         },
         true},
        {"cut in the XML", [&] { return juce::MemoryBlock (good.getData (), (size_t) size - 20); }, false},
        {"zero byte inside the XML",
         [&]
         {
             auto b = good;
             // Byte 60 is offset 52 of the text, behind the 38 characters of the XML declaration,
             // so the text ends there with its root element still open.
             b[60] = 0;
             return b;
         },
         false},
        {"not XML",
         []
         {
             juce::MemoryBlock b;
             juce::MemoryOutputStream out (b, false);
             out.writeInt ((int) StateBlob::kMagic);
             out.writeInt (12);
             out.write ("hello world!", 12);
             // Trims the block to the 20 bytes written. It has to happen before the return,
             // because the stream is destroyed only after the result has been made. No zero byte
             // follows the text here.
             out.flush ();
             return b;
         },
         false},
        {"unparsable text",
         [&]
         {
             auto b = good;
             // Stops before the last byte, so the closing zero stays and only the text is spoilt.
             for (int i = 8; i < size - 1; ++i)
                 b[i] = '<';
             return b;
         },
         false},
        {"bad UTF-8",
         [&]
         {
             auto b = good;
             // 0xC3 announces a two-byte character, but 0x28 is a plain '(' and no continuation
             // byte.
             b[size - 8] = (char) 0xC3;
             b[size - 7] = (char) 0x28;
             return b;
         },
         false},
        {"length shorter than the text",
         [&]
         {
             auto b = good;
             // Ends the text inside the 38-character XML declaration although the rest is present,
             // so a length that is too short is obeyed.
             putLength (b, 30);
             return b;
         },
         false},
    };

    for (const auto& c : cases)
    {
        // A memory block holds exactly its bytes, so the address sanitizer sees any read past them.
        const auto block = c.make ();
        auto xml = StateBlob::read (block.getData (), (int) block.getSize ());
        EXPECT_EQ (xml != nullptr, c.readable) << c.what;
    }

    EXPECT_EQ (StateBlob::read (nullptr, 100), nullptr);
    EXPECT_EQ (StateBlob::read (good.getData (), -1), nullptr);
}

TEST (StateBlob, MalformedUtf8IsDamageAndTextIsNeverReadPastItsEnd)
{
    const auto good = bytesOf (blobOf (sendState ()));

    // Malformed UTF-8 in the text counts as damage; well-formed non-ASCII text parses.
    auto utf8 = [] (const std::string& attribute)
    {
        const auto b = blobOf (sendState ());
        // Takes the text without the 8 header bytes and the closing zero, 9 in all.
        std::string text ((const char*) b.getData () + 8, b.getSize () - 9);
        text.insert (text.find ("lookaheadMs"), "note=\"" + attribute + "\" ");
        const std::string all = std::string ((const char*) b.getData (), 8) + text + std::string (1, '\0');
        std::vector<char> bytes (all.begin (), all.end ());
        // The insertion adds 8 bytes plus the attribute's own. With the old length the text would
        // lose its end, and the malformed samples would then give null for the wrong reason.
        putLength (bytes, (std::uint32_t) text.size ());
        return bytes;
    };
    // In order: a five-byte form, an overlong '/', a surrogate, a code point beyond U+10FFFF, and
    // a three-byte character that lacks its last byte.
    for (const char* bad :
         {"\xF8\x88\x80\x80\x80", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"})
    {
        const auto bytes = utf8 (bad);
        EXPECT_EQ (StateBlob::read (bytes.data (), (int) bytes.size ()), nullptr);
    }
    // One character each of two, three and four bytes, so every multi-byte length that UTF-8
    // allows is covered.
    const auto fine = utf8 ("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5");
    auto parsed = StateBlob::read (fine.data (), (int) fine.size ());
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getStringAttribute ("note"),
               juce::String (juce::CharPointer_UTF8 ("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5")));

    // A length that no block can hold is damage, not a state cut short.
    auto longLength = good;
    putLength (longLength, 0xFFFFFFFFu);
    EXPECT_EQ (StateBlob::read (longLength.data (), (int) longLength.size ()), nullptr);

    // Cut inside the text, ending in the lead byte of a multi-byte character: copied into
    // an exact-size heap block so a read past its end is caught by the address sanitizer.
    auto cut = std::vector<char> (good.begin (), good.begin () + 30);
    // 0xE2 promises two more bytes, and the length field still gives the full text, so only the
    // size passed in tells the reader where to stop.
    cut.back () = (char) 0xE2;
    std::unique_ptr<char[]> exact (new char[cut.size ()]);
    std::memcpy (exact.get (), cut.data (), cut.size ());
    EXPECT_EQ (StateBlob::read (exact.get (), (int) cut.size ()), nullptr);
}
