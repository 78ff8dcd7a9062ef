#include "EditorPicture.h"
#include "EditorTestSupport.h"
#include "UserInput.h"

#include <gtest/gtest.h>

// Preset names in scripts the embedded font lacks are drawn in a font of the system that has
// them, not as the embedded font's empty boxes. Built where the embedded font is.
namespace
{
using editor_test::EditorFixture;
using editor_test::presetFolder;

/** True when the system has an outline font, not a colour one, with the character: what
    the editor can draw it with. */
bool systemHasOutlineFontWith (juce::juce_wchar c)
{
    juce::ChildProcess fcList;
    const auto query =
        ":charset=" + juce::String::toHexString (static_cast<int> (c)) + ":outline=true:color=false";
    if (!fcList.start (juce::StringArray{"fc-list", query, "family"}))
        return false;
    const auto found = fcList.readAllProcessOutput ();
    return fcList.getExitCode () == 0 && found.trim ().isNotEmpty ();
}

/** One menu row as the look draws it, white on the popup's background. */
juce::Image drawRow (FlatFilmStripLook& look, const juce::String& text)
{
    juce::Image row (juce::Image::ARGB, 160, 24, true);
    juce::Graphics g (row);
    look.drawPopupMenuBackground (g, row.getWidth (), row.getHeight ());
    look.drawPopupMenuItem (g, row.getBounds (), false, true, false, false, false, text, {}, nullptr,
                            nullptr);
    return row;
}

juce::Image drawText (const juce::Font& font, const juce::String& text)
{
    juce::Image picture (juce::Image::ARGB, 60, 24, true);
    juce::Graphics g (picture);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawSingleLineText (text, 4, 18);
    return picture;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight (); ++y)
        for (int x = 0; x < a.getWidth (); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

struct PresetNameGlyphTest : ::testing::Test, EditorFixture
{
    ~PresetNameGlyphTest () override { presetFolder ().deleteRecursively (); }
    FlatFilmStripLook& look ()
    {
        return dynamic_cast<FlatFilmStripLook&> (editor->getPresetBox ().getLookAndFeel ());
    }
};
} // namespace

TEST_F (PresetNameGlyphTest, ARowInAScriptTheEmbeddedFontLacksIsDrawnInASystemFontThatHasIt)
{
    // A noncharacter: no font maps it, so every font draws its own box for it.
    const auto nowhere = juce::String::charToString (static_cast<juce::juce_wchar> (0xfdd0));
    const auto embeddedBox = drawRow (look (), nowhere);

    const juce::juce_wchar others[] = {0x65e5 /* 日 */, 0x1f600 /* 😀 */, 0x1d11e /* 𝄞 */};
    int drawn = 0;
    for (const auto c : others)
    {
        const auto text = juce::String::charToString (c);
        if (!systemHasOutlineFontWith (c))
            continue; // nothing on this system draws it: the box is all there is
        ++drawn;
        const auto row = drawRow (look (), text);
        EXPECT_FALSE (samePixels (row, embeddedBox))
            << "U+" << juce::String::toHexString (static_cast<int> (c))
            << " drawn as the embedded font's box";
        EXPECT_FALSE (samePixels (row, drawRow (look (), {})))
            << "U+" << juce::String::toHexString (static_cast<int> (c)) << " not drawn at all";

        // And the font chosen has the glyph: it draws it otherwise than its own box.
        const auto font = look ().montserratOr (text, 12.0f);
        EXPECT_NE (font.getTypefacePtr (), look ().montserrat (12.0f).getTypefacePtr ());
        EXPECT_FALSE (samePixels (drawText (font, text), drawText (font, nowhere)))
            << "U+" << juce::String::toHexString (static_cast<int> (c)) << " drawn as "
            << font.getTypefaceName () << "'s box";
    }
    if (drawn == 0)
        GTEST_SKIP () << "no font of this system has any of the characters";
}

TEST_F (PresetNameGlyphTest, NamesTheEmbeddedFontCoversKeepIt)
{
    for (const char* name : {"Podcast", "Mix v1.2", "\xc3\x89t\xc3\xa9 \xe2\x80\x93 voix", "Default.preset"})
    {
        const auto text = juce::String::fromUTF8 (name);
        EXPECT_EQ (look ().montserratOr (text, 12.0f).getTypefacePtr (),
                   look ().montserrat (12.0f).getTypefacePtr ())
            << name;
        EXPECT_TRUE (samePixels (drawRow (look (), text),
                                 [&]
                                 {
                                     juce::Image row (juce::Image::ARGB, 160, 24, true);
                                     juce::Graphics g (row);
                                     look ().drawPopupMenuBackground (g, 160, 24);
                                     g.setColour (juce::Colours::white);
                                     g.setFont (look ().montserrat (12.0f));
                                     g.drawFittedText (text, 4, 0, 152, 24, juce::Justification::centredLeft,
                                                       1, 1.0f);
                                     return row;
                                 }()))
            << name;
    }
}

// For a person to look at: the preset menu with names in other scripts, and one chosen.
TEST_F (PresetNameGlyphTest, DrawsTheMenuWithNamesInOtherScripts)
{
    for (const char* name : {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe5\xa3\xb0", // 日本語の声
                             "Voice \xf0\x9f\x98\x80",                                       // 😀
                             "\xf0\x9d\x84\x9e Score"})                                      // 𝄞
        ASSERT_TRUE (presetFolder ()
                         .getChildFile (juce::String::fromUTF8 (name) + ".preset")
                         .replaceWithText ("<PARAMETERS/>"));
    editor->loadPresetList ();
    auto& box = editor->getPresetBox ();
    box.setSelectedItemIndex (1, juce::dontSendNotification);

    ui_test::MenuInside open (box, *editor);
    auto* menu = open.window ();
    ASSERT_NE (menu, nullptr);
    const auto picture = editor_test::render (*editor);
    EXPECT_TRUE (ui_test::writeEditorPicture (
        picture.getClippedImage (menu->getBounds ()
                                     .getUnion (box.getBounds ())
                                     .expanded (10)
                                     .getIntersection (editor->getLocalBounds ())),
        juce::File (QUORRIN_EDITOR_PICTURE_DIR).getChildFile ("receiver2-preset-names-other-scripts.png")));
    EXPECT_TRUE (open.close ());
}
