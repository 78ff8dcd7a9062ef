/*
 * Checks the guards that saved text passes before JUCE works with it: a nesting limit applied
 * ahead of the XML parser, a plausibility check on the size a Base64 block claims, and a filter
 * that drops children whose value is present but no finite number. The nesting test runs the guard
 * and juce::parseXML on the same text, so it compares the guard's verdict with the depth the
 * parser really reaches. The other tests feed good and bad input to one function each and state
 * the expected answer beside it.
 */
#include "SavedStateGuard.h"

#include <gtest/gtest.h>

namespace
{
juce::String repeat (const juce::String& s, int n)
{
    return juce::String::repeatedString (s, n);
}

juce::String nested (int depth)
{
    return repeat ("<a>", depth) + repeat ("</a>", depth);
}

// Recurses through the parsed tree and counts element levels. A null tree has depth 0 and a text
// node adds no level, so an element holding only text gives 1 and one holding an empty element
// gives 2.
int depthOf (const juce::XmlElement* e)
{
    int deepest = 0;
    if (e != nullptr)
        for (auto* child : e->getChildIterator ())
            deepest = std::max (deepest, depthOf (child));
    return e == nullptr ? 0 : deepest + (e->isTextElement () ? 0 : 1);
}

// The byte count leaves out the terminating zero, so the guard is asked about the text alone.
bool accepted (const juce::String& text)
{
    return SavedStateGuard::nestsWithin (text.toRawUTF8 (), text.getNumBytesAsUTF8 (),
                                         SavedStateGuard::kMaxDepth);
}

// The opening tags inside the comment and the CDATA section, the escaped brackets and the bare '>'
// are all character data. They must not change the count: the elements really nest two levels.
const juce::String savedState = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<Parameters lookaheadMs=\"200\"><PARAM id=\"amount\" value=\"15.0\"/>"
                                "<PARAM id=\"name\" value=\"a &amp; b &lt;c&gt; &#233; &#xE9;\"/>"
                                "<!-- <a><a><a> --><![CDATA[<a><a>]]>text > text</Parameters>";

// Each trick below makes JUCE's parser nest elements while a reader that matched quotes or
// entities loosely would see them closed again.
const juce::String quoteTrick = repeat ("<a x=\"/></q><r s=\">", 40) + repeat ("</a>", 40);
// The parser check at the end of the test finds at least 40 levels here, so the closing tag right
// behind each broken reference does not close its element.
const juce::String entityTrick = repeat ("<a>&#x</a>", 40) + repeat ("</a>", 40);
// The one ';' stands behind all 40 groups, so a reader that runs an entity name on to the next ';'
// swallows every tag in between.
const juce::String namedEntityTrick = repeat ("<a>&e</a>", 40) + ";" + repeat ("</a>", 40);

TEST (SavedStateGuard, RefusesTextThatCouldNestDeeperThanAState)
{
    // Refusal is not only a matter of depth: the rows from the document type down are shallow as
    // written and still refused. The sibling row has its depth written out, 17 nested elements
    // with a self-closed one at level 18, so it needs changing if kMaxDepth is raised that far.
    const struct
    {
        const char* what;
        juce::String text;
        bool accept;
    } rows[] = {
        {"a saved state", savedState, true},
        {"as deep as allowed", nested (SavedStateGuard::kMaxDepth), true},
        {"one deeper", nested (SavedStateGuard::kMaxDepth + 1), false},
        {"one deeper behind self-closed siblings", repeat ("<a><b/>", 17) + repeat ("</a>", 17), false},
        {"wide but flat", "<r>" + repeat ("<a x='1'/>", 100000) + "</r>", true},
        {"quote hiding closing tags", quoteTrick, false},
        {"bad character reference", entityTrick, false},
        {"entity name running to a far ';'", namedEntityTrick, false},
        {"document type", "<!DOCTYPE r [<!ENTITY e \"<a><a>\">]><r>&e;</r>", false},
        {"unterminated comment", "<r><!-- <a>", false},
        {"processing instruction inside an element", "<r><?pi?>text</r>", false},
        {"'&' without ';'", "<r>&e</r>", false},
        {"'<' in an attribute value", "<r x=\"<a>\"/>", false},
        {"unquoted attribute", "<r x=1><a></a></r>", false},
        {"space after '<'", "< r></r>", false},
        {"name beyond ASCII", "<r\xc3\xa9></r\xc3\xa9>", false},
        {"closing tag without '>'", "<r></r", false},
    };

    for (const auto& row : rows)
    {
        EXPECT_EQ (accepted (row.text), row.accept) << row.what;

        // Whatever the guard lets through, the parser nests no deeper.
        if (accepted (row.text))
        {
            // Text the parser rejects gives a null tree, which counts as depth 0 and passes.
            EXPECT_LE (depthOf (juce::parseXML (row.text).get ()), SavedStateGuard::kMaxDepth) << row.what;
        }
    }

    // The tricks do nest in the parser: refusing them is what keeps its recursion bounded.
    for (const auto& trick : {quoteTrick, entityTrick})
        EXPECT_GE (depthOf (juce::parseXML (trick).get ()), 40);
}

TEST (SavedStateGuard, ParseRefusesDeepDamagedAndMalformedText)
{
    // 300 000 levels overflow the parser's stack; the guard stops them first.
    const auto deep = nested (300000).toStdString ();
    EXPECT_EQ (SavedStateGuard::parseXml (deep.data (), deep.size ()), nullptr);

    const std::string good = "<Parameters><PARAM id=\"amount\" value=\"15.0\"/></Parameters>";
    auto xml = SavedStateGuard::parseXml (good.data (), good.size ());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName ("PARAM")->getStringAttribute ("value"), "15.0");

    // The text ends at its first zero byte.
    const std::string zeroInside = good + std::string (1, '\0') + "<<<garbage";
    // The size passed in still counts the zero and the garbage, so the guard has to find the zero
    // itself; with the tail included the text would not be well-formed.
    EXPECT_NE (SavedStateGuard::parseXml (zeroInside.data (), zeroInside.size ()), nullptr);

    for (const std::string& bad : {std::string ("<r>\xc0\xaf</r>"),         // overlong '/'
                                   std::string ("<r>\xed\xa0\x80</r>"),     // surrogate
                                   std::string ("<r>\xe2\x82</r>"),         // cut short
                                   std::string ("<r>\xf4\x90\x80\x80</r>"), // beyond U+10FFFF
                                   std::string (), std::string ("not xml")})
        EXPECT_EQ (SavedStateGuard::parseXml (bad.data (), bad.size ()), nullptr) << bad;
    EXPECT_EQ (SavedStateGuard::parseXml (nullptr, 10), nullptr);
}

TEST (SavedStateGuard, Base64BlockClaimsNoMoreBytesThanItsCharactersHold)
{
    juce::MemoryBlock block;
    // Appends one byte of the counter each time, so the block runs through the byte values
    // repeatedly.
    for (int i = 0; i < 700; ++i)
        block.append (&i, 1);
    const auto good = block.toBase64Encoding ();
    const auto characters = good.fromFirstOccurrenceOf (".", false, false);

    // Each character carries 6 bits. The 700 bytes need 934 characters, and (934 * 6 + 7) / 8 =
    // 701 is the largest claim accepted for them, while 702 is refused. The huge counts go past 32
    // and then 64 bits, so a check that let the number wrap could take them for small ones.
    const struct
    {
        juce::String text;
        bool plausible;
    } rows[] = {
        {good, true},
        {"0.", true},
        {"no dot at all", true},
        {"-1." + characters, false},
        {"3000000000." + characters, false},
        {"3e9." + characters, false},
        {"1000000000000." + characters, false},
        {"99999999999999999999999999." + characters, false},
        {juce::String ((int) ((characters.length () * 6 + 7) / 8)) + "." + characters, true},
        {juce::String ((int) ((characters.length () * 6 + 7) / 8) + 1) + "." + characters, false},
        {" 700." + characters, false},
    };

    for (const auto& row : rows)
    {
        // Here the size includes the terminating zero, unlike in the nesting test.
        EXPECT_EQ (SavedStateGuard::isPlausibleBase64Block (row.text.toRawUTF8 (),
                                                            row.text.getNumBytesAsUTF8 () + 1),
                   row.plausible)
            << row.text.substring (0, 20);
    }

    // The round trip shows that the sample is a block JUCE really decodes, not just one the guard
    // lets through.
    juce::MemoryBlock decoded;
    EXPECT_TRUE (decoded.fromBase64Encoding (good));
    EXPECT_EQ (decoded, block);
}

TEST (SavedStateGuard, OnlyFiniteNumbersCountAsValues)
{
    for (const char* text : {"0", "15.0", " -12.5 ", "1e-05", "2000", "+3", "3.4e38", "-3.4e38"})
        EXPECT_TRUE (SavedStateGuard::isFiniteNumber (text)) << text;

    // The limit is the range of float, not double: 1e308 would fit a double but is refused, while
    // 3.4e38 lies just below the largest float, about 3.403e38.
    for (const char* text : {"nan", "NaN", "-nan", "inf", "-inf", "INF", "Infinity", "1e39", "-1e39", "1e308",
                             "1e999", "abc", "", "  ", "0.5x", "1,5", "0x10"})
        EXPECT_FALSE (SavedStateGuard::isFiniteNumber (text)) << text;
}

TEST (SavedStateGuard, DropsOnlyTheChildrenWhoseValueIsNoFiniteNumber)
{
    // Child d has no value attribute at all and stays; only a value that is present and not a
    // finite number, as in b, c and e, costs a child its place.
    auto state =
        juce::parseXML ("<Parameters><PARAM id=\"a\" value=\"0.5\"/><PARAM id=\"b\" value=\"nan\"/>"
                        "<PARAM id=\"c\" value=\"inf\"/><PARAM id=\"d\"/>"
                        "<PARAM id=\"e\" value=\"words\"/><PARAM id=\"f\" value=\"-3\"/></Parameters>");
    ASSERT_NE (state, nullptr);
    SavedStateGuard::removeNonFiniteValues (*state);

    juce::StringArray kept;
    for (auto* child : state->getChildIterator ())
        kept.add (child->getStringAttribute ("id"));
    EXPECT_EQ (kept.joinIntoString (","), "a,d,f");
}
} // namespace
