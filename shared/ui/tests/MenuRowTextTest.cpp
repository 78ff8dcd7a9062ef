#include "FlatFilmStripLook.h"

#include <gtest/gtest.h>

// The one rule for a menu row's text in every editor: whole when it fits, else the longest
// start of it in whole characters with "…" after it, never wider than the row.
TEST (MenuRowText, FitsWholeOrEndsInAnEllipsisWithinTheWidth)
{
    const juce::Font font (12.0f);
    const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
    const auto emoji = juce::String::fromUTF8 ("\xf0\x9f\x98\x80");
    struct Row
    {
        juce::String text;
        float width;
    };
    const Row rows[] = {
        {"Podcast", 200.0f},
        {"  Podcast  ", 200.0f},
        {juce::String::repeatedString ("Music bed ", 24), 312.0f},
        {juce::String::repeatedString ("W", 300), 100.0f},
        {juce::String::repeatedString (emoji, 100), 60.0f},
        {"Podcast voice", 1.0f},
        {"", 10.0f},
    };
    for (const auto& row : rows)
    {
        const auto shown = FlatFilmStripLook::fitRowText (row.text, font, row.width);
        const auto whole = row.text.trim ();
        if (font.getStringWidthFloat (whole) <= row.width)
        {
            EXPECT_EQ (shown, whole) << row.text;
            continue;
        }
        ASSERT_TRUE (shown.endsWith (ellipsis)) << row.text;
        const auto start = shown.dropLastCharacters (1);
        EXPECT_TRUE (whole.startsWith (start)) << row.text << " -> " << shown;
        EXPECT_TRUE (start.isEmpty () || font.getStringWidthFloat (shown) <= row.width) << shown;
        // The longest such start: one more character would not fit.
        const auto longer = whole.substring (0, start.length () + 1).trimEnd () + ellipsis;
        if (start.length () + 1 < whole.length () && longer != shown)
            EXPECT_GT (font.getStringWidthFloat (longer), row.width) << row.text;
    }
}
