#include "EditorPicture.h"
#include "Send1EditorLayout.h"
#include "SendFirstEditorTestSupport.h"

#include <gtest/gtest.h>

// The editor with bus 2 chosen, the gate at -30 dB and the input meter at about -12 dB, drawn
// headless, checked at the places that show the layout, and written for a person to look at
// (the README's picture: run this test with QUORRIN_PICTURE_OUT=$PWD/docs/images/send1-editor.png).
TEST (SendFirstEditorPicture, DrawsTheBackgroundAndEveryControlInItsRectangle)
{
    const auto artwork = send1::bundleArtwork ();
    if (!artwork.hasLookup ())
        GTEST_SKIP () << "built without the artwork";

    send1_test::EditorFixture fixture (artwork);
    auto& editor = *fixture.editor;
    fixture.setPlain ("bus", 1.0f);
    fixture.setPlain ("gate", -30.0f);
    auto& selector = *editor.getSendSelector ();
    ASSERT_TRUE (ui_test::pumpUntil ([&] { return selector.button (1).getToggleState (); }));
    editor.getInputMeter ()->setLevel (0.25f);

    const auto picture = editor.createComponentSnapshot (editor.getLocalBounds (), true, 1.0f);
    const auto background = artwork.loadImage (send1::QuorrinSendProcessorEditor::kBackgroundResource);
    ASSERT_TRUE (background.isValid ());
    ASSERT_EQ (background.getBounds (), editor.getLocalBounds ());
    for (auto [x, y] : {std::pair{10, 10}, std::pair{166, 40}, std::pair{320, 590}})
        EXPECT_EQ (picture.getPixelAt (x, y), background.getPixelAt (x, y)) << x << ", " << y;

    struct Row
    {
        const char* what;
        juce::Rectangle<int> area;
        double atLeast;
    };
    // Buttons at 4 + i * 61 from the selector's left, 24 below its top; the gate and meter share
    // a column.
    namespace layout = Send1EditorLayout;
    const auto at = [] (LayoutRect place) { return place.as<juce::Rectangle<int>> (); };
    const auto button = [] (int i, int inset, int width)
    {
        return juce::Rectangle<int> (layout::sendSelector.x + 4 + i * 61 + inset, layout::sendSelector.y + 24,
                                     width, 32);
    };
    const Row rows[] = {{"bus button 1", button (0, 8, 40), 0.2},
                        {"bus button 2 (on)", button (1, 8, 40), 0.2},
                        {"bus button 4", button (3, 8, 40), 0.2},
                        {"gate over input meter", at (layout::inputMeter), 0.2},
                        {"gate value", at (layout::gateValueBox), 0.05},
                        {"GATE caption", at (layout::gateLabel), 0.02},
                        {"version", at (layout::versionLabel), 0.02},
                        // Where the README's picture shows the input meter: the table keeps it there.
                        {"input meter where it has always been", {145, 256, 40, 224}, 0.2}};
    for (const auto& row : rows)
        EXPECT_GT (ui_test::changedShare (picture, background, row.area), row.atLeast) << row.what;

    // The lit button differs from the unlit ones.
    const auto on = picture.getClippedImage (button (1, 0, 57));
    const auto off = picture.getClippedImage (button (2, 0, 57));
    EXPECT_GT (ui_test::changedShare (on, off, on.getBounds ()), 0.1);

    EXPECT_TRUE (ui_test::writeEditorPicture (
        picture, juce::File (QUORRIN_EDITOR_PICTURE_DIR).getChildFile ("send1-editor.png")));
}
