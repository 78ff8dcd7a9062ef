// Typing into the threshold's box, measured in the editor's embedded font: built where the
// resources are (as the picture tests), since without them text is set in another font and
// takes other widths.
#include "EditorPicture.h"
#include "EditorTestSupport.h"
#include "Receiver2EditorLayout.h"
#include "UserInput.h"

#include <gtest/gtest.h>

using editor_test::EditorFixture;
namespace layout = Receiver2EditorLayout;

namespace
{
struct ReceiverEditorTypingTest : ::testing::Test, EditorFixture
{
    QuorrinReceiverProcessorEditor& ed () { return *editor; }
};
} // namespace

TEST_F (ReceiverEditorTypingTest, TypingAThresholdKeepsTheWholeEntryInView)
{
    auto* slider = dynamic_cast<juce::Slider*> (ed ().findControl ("Threshold"));
    ASSERT_NE (slider, nullptr);
    const auto restingBox = layout::thresholdValueBox.as<juce::Rectangle<int>> ();
    const auto atRest = editor_test::render (ed ());
    struct Row
    {
        const char* typed;
        bool widerBox; // beyond the 52 pixels of the box at rest
    };
    // The parameter's own texts ("-50 dB" the widest), and entries of two decimals and more.
    const Row rows[] = {{"-50 dB", false},   {"-42.5 dB", false},   {"-47.25 dB", true},
                        {"-33.33 dB", true}, {"-33.3333 dB", true}, {"-5", false}};
    for (const auto& row : rows)
    {
        auto* typing = ui_test::openTextBox (*slider);
        ASSERT_NE (typing, nullptr);
        typing->selectAll ();
        // Key by key, as typed.
        for (const auto c : juce::String (row.typed))
            typing->insertTextAtCaret (juce::String::charToString (c));

        // Nothing of the editor is cut off by its parents, and its text is not scrolled: it
        // begins where an empty editor's caret stands and ends inside the editor.
        const auto shown = ui_test::shownArea (*typing, ed ());
        EXPECT_EQ (shown, ed ().getLocalArea (typing, typing->getLocalBounds ())) << row.typed;
        const auto text = typing->getTextBounds ({0, typing->getTotalNumChars ()}).getBounds ();
        EXPECT_EQ (text.getX (), typing->getBorder ().getLeft () + typing->getLeftIndent ()) << row.typed;
        EXPECT_LE (text.getRight (), typing->getWidth () - typing->getBorder ().getRight ()) << row.typed;
        EXPECT_EQ (shown.getCentreX (), restingBox.getCentreX ()) << row.typed;
        EXPECT_EQ (shown.getY (), restingBox.getY ());
        if (row.widerBox)
        {
            EXPECT_GT (shown.getWidth (), restingBox.getWidth ()) << row.typed;
        }
        else
        {
            EXPECT_EQ (shown, restingBox) << row.typed;
        }

        if (juce::String (row.typed) == "-47.25 dB")
        {
            const auto picture = editor_test::render (ed ()).getClippedImage ({0, 500, 200, 60});
            EXPECT_TRUE (ui_test::writeEditorPicture (
                picture, juce::File (QUORRIN_EDITOR_PICTURE_DIR)
                             .getChildFile ("receiver2-threshold-typing-long.png")));
        }
        slider->hideTextBox (true);
    }
    EXPECT_EQ (slider->getBounds (), layout::thresholdSlider.as<juce::Rectangle<int>> ());
    EXPECT_EQ (ui_test::changedShare (editor_test::render (ed ()), atRest, ed ().getLocalBounds ()), 0.0);
}

TEST_F (ReceiverEditorTypingTest, TypingAThresholdShowsTheWholeTextAndTheSliderComesBackAfter)
{
    auto* slider = dynamic_cast<juce::Slider*> (ed ().findControl ("Threshold"));
    ASSERT_NE (slider, nullptr);
    const auto resting = layout::thresholdSlider.as<juce::Rectangle<int>> ();
    const auto atRest = editor_test::render (ed ());

    auto* typing = ui_test::openTextBox (*slider);
    ASSERT_NE (typing, nullptr);
    typing->selectAll ();
    typing->insertTextAtCaret ("-42.5 dB");

    // The whole 52-pixel box shows, centred under the strip, caret included.
    EXPECT_EQ (ui_test::shownArea (*typing, ed ()), layout::thresholdValueBox.as<juce::Rectangle<int>> ());
    const auto caret = ed ().getLocalArea (typing, typing->getCaretRectangle ());
    EXPECT_TRUE (ui_test::shownArea (*typing, ed ()).contains (caret.getPosition ())) << caret.toString ();
    auto picture = editor_test::render (ed ());
    // The strip stays where it was: above the box the picture is the one at rest, but for a
    // shade at the strip's edge, no longer cut by the slider's bounds.
    int largestDifference = 0;
    constexpr auto strip = layout::sidechainMeter;
    for (int y = strip.y; y < layout::thresholdValueBox.y; ++y)
        for (int x = strip.x - 14; x < strip.right () + 14; ++x)
        {
            const auto a = picture.getPixelAt (x, y);
            const auto b = atRest.getPixelAt (x, y);
            largestDifference =
                std::max ({largestDifference, std::abs (a.getRed () - b.getRed ()),
                           std::abs (a.getGreen () - b.getGreen ()), std::abs (a.getBlue () - b.getBlue ())});
        }
    EXPECT_LE (largestDifference, 3);
    EXPECT_TRUE (ui_test::writeEditorPicture (
        picture.getClippedImage ({0, 300, 200, 300}),
        juce::File (QUORRIN_EDITOR_PICTURE_DIR).getChildFile ("receiver2-threshold-typing.png")));

    // Return sets the value; the slider and the picture are back as they were at rest.
    ASSERT_TRUE (ui_test::pressReturn (*slider));
    EXPECT_FLOAT_EQ (receiver2_test::getReal (processor (), "threshold"), -42.0f) << "snapped to 1 dB";
    EXPECT_EQ (slider->getBounds (), resting);
    setReal (processor (), "threshold", -35.0f);
    EXPECT_EQ (ui_test::changedShare (editor_test::render (ed ()), atRest, ed ().getLocalBounds ()), 0.0);

    // Leaving without return (the box loses its editor) also brings the slider back.
    ui_test::openTextBox (*slider);
    EXPECT_NE (slider->getBounds (), resting);
    slider->hideTextBox (true);
    EXPECT_EQ (slider->getBounds (), resting);
}
