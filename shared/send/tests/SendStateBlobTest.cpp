/*
 * Checks the saved-state blob in both directions. A small parameter tree is written, its bytes are
 * compared with the layout, and it is read back; then copies of the good blob are damaged one part
 * at a time to see that read() returns null, or still parses where only the length is too large.
 */
#include "SendStateBlob.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
juce::XmlElement sample ()
{
    juce::XmlElement xml ("Parameters");
    xml.setAttribute ("lookaheadMs", 200);
    auto* p = xml.createNewChildElement ("PARAM");
    p->setAttribute ("id", "gate");
    p->setAttribute ("value", -20.0);
    return xml;
}

// Copies the blob, so each case can change its own bytes and leave the good ones intact.
std::vector<char> bytesOf (const juce::MemoryBlock& b)
{
    return {static_cast<const char*> (b.getData ()), static_cast<const char*> (b.getData ()) + b.getSize ()};
}

void putLength (std::vector<char>& b, std::uint32_t length)
{
    // Writes the lowest byte first at offset 4, just after the magic: 200 becomes C8 00 00 00.
    for (int i = 0; i < 4; ++i)
        b[(size_t) (4 + i)] = (char) ((length >> (8 * i)) & 0xff);
}
} // namespace

TEST (SendStateBlob, WritesMagicLengthSingleLineXmlAndATerminatingZero)
{
    juce::MemoryBlock block;
    SendStateBlob::write (sample (), block);
    const auto b = bytesOf (block);

    // Nine bytes are the header and the closing zero, so anything useful is longer; stopping here
    // keeps the reads below inside the data.
    ASSERT_GT (b.size (), 9u);
    EXPECT_EQ (std::string (b.data (), 4), "VC2!");
    const auto length = juce::ByteOrder::littleEndianInt (b.data () + 4);
    EXPECT_EQ (length, b.size () - 9);
    EXPECT_EQ (b.back (), 0);

    const std::string text (b.data () + 8, length);
    // rfind() from position 0 can only match at the start, so this tests that the text begins with
    // the declaration.
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << text;
    EXPECT_EQ (text.find ('\n'), std::string::npos);
    EXPECT_NE (text.find ("lookaheadMs=\"200\""), std::string::npos);

    auto back = SendStateBlob::read (block.getData (), (int) block.getSize ());
    ASSERT_NE (back, nullptr);
    const auto original = sample ();
    // Passing false makes the order of the attributes count as well.
    EXPECT_TRUE (back->isEquivalentTo (&original, false));
}

TEST (SendStateBlob, RejectsDamagedBlobsAndNeverReadsPastTheBytes)
{
    juce::MemoryBlock block;
    SendStateBlob::write (sample (), block);
    const auto good = bytesOf (block);

    auto wrongMagic = good;
    wrongMagic[0] = 'X';
    auto zeroLength = good;
    putLength (zeroLength, 0);
    auto garbage = good;
    // Only the text is overwritten; header and closing zero stay valid, so the refusal must come
    // from the text.
    for (size_t i = 8; i < garbage.size () - 1; ++i)
        garbage[i] = '<';

    const struct
    {
        const char* what;
        std::vector<char> bytes;
    } rejected[] = {
        {"empty", {}},
        {"header only", std::vector<char> (good.begin (), good.begin () + 8)},
        {"wrong magic", wrongMagic},
        {"length 0", zeroLength},
        {"unparsable text", garbage},
    };
    for (const auto& r : rejected)
        EXPECT_EQ (SendStateBlob::read (r.bytes.data (), (int) r.bytes.size ()), nullptr) << r.what;
    EXPECT_EQ (SendStateBlob::read (nullptr, 100), nullptr);

    // Malformed UTF-8 in the text counts as damage; well-formed non-ASCII text parses.
    auto utf8 = [] (const std::string& attribute)
    {
        juce::MemoryBlock b;
        SendStateBlob::write (sample (), b);
        // Leaves out the 8-byte header and the closing zero, which are put back around the changed
        // text.
        std::string text ((const char*) b.getData () + 8, b.getSize () - 9);
        text.insert (text.find ("lookaheadMs"), "note=\"" + attribute + "\" ");
        // The header is copied by explicit size because its length field contains zero bytes.
        const std::string all = std::string ((const char*) b.getData (), 8) + text + std::string (1, '\0');
        std::vector<char> bytes (all.begin (), all.end ());
        // The inserted attribute makes the text longer; with the old length its end would be cut
        // off and even good text would fail.
        putLength (bytes, (std::uint32_t) text.size ());
        return bytes;
    };
    for (const char* bad :
         {"\xF8\x88\x80\x80\x80", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"})
    {
        // Everything but the attribute's bytes is valid, so they alone can cause the null.
        const auto bytes = utf8 (bad);
        EXPECT_EQ (SendStateBlob::read (bytes.data (), (int) bytes.size ()), nullptr);
    }
    const auto fine = utf8 ("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5");
    auto parsed = SendStateBlob::read (fine.data (), (int) fine.size ());
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getStringAttribute ("note"),
               juce::String (juce::CharPointer_UTF8 ("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5")));

    // A length beyond the bytes reads what is there (here: all of it, so it still parses).
    auto longLength = good;
    // read() takes the smaller of this length and size - 8. That includes the closing zero, where
    // the text ends.
    putLength (longLength, 0xFFFFFFFFu);
    EXPECT_NE (SendStateBlob::read (longLength.data (), (int) longLength.size ()), nullptr);

    // Cut inside the text, ending in the lead byte of a multi-byte character: copied into
    // an exact-size heap block so a read past its end is caught by the address sanitizer.
    auto cut = std::vector<char> (good.begin (), good.begin () + 30);
    // These 30 bytes are the header and 22 bytes of the XML declaration, while the length still
    // claims the full text.
    cut.back () = (char) 0xE2;
    std::unique_ptr<char[]> exact (new char[cut.size ()]);
    std::memcpy (exact.get (), cut.data (), cut.size ());
    EXPECT_EQ (SendStateBlob::read (exact.get (), (int) cut.size ()), nullptr);
}
