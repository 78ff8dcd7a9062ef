#include "EditorPicture.h"
#include "SendEditorTestSupport.h"

#include <gtest/gtest.h>

// The editor with default settings, drawn headless, checked at the places that show the
// layout, and written for a person to look at: into the build tree, and also to the path in
// QUORRIN_PICTURE_OUT when set (the README's picture:
//   QUORRIN_PICTURE_OUT=$PWD/docs/images/send2-editor.png \
//     build/send2/editor/tests/quorrin_send2_editor_tests --gtest_filter='SendEditorPicture.*').
TEST (SendEditorPicture, DrawsTheBackgroundAndEveryControlInItsRectangle)
{
    const auto artwork = send2::bundleArtwork ();
    if (!artwork.hasLookup ())
        GTEST_SKIP () << "built without the artwork";

    send2_test::EditorFixture fixture (artwork);
    auto& editor = *fixture.editor;
    const auto picture = editor.createComponentSnapshot (editor.getLocalBounds (), true, 1.0f);

    // The background as drawn with no control on it.
    const auto background = artwork.loadImage (QuorrinSendProcessorEditor::kBackgroundResource)
                                .rescaled (editor.getWidth (), editor.getHeight ());
    ASSERT_TRUE (background.isValid ());
    const auto windowColour = juce::LookAndFeel_V4 ().findColour (juce::ResizableWindow::backgroundColourId);
    for (auto [x, y] : {std::pair{10, 10}, std::pair{400, 20}, std::pair{790, 590}})
    {
        EXPECT_NE (picture.getPixelAt (x, y), windowColour)
            << "background picture drawn at " << x << ", " << y;
        EXPECT_EQ (picture.getPixelAt (x, y), background.getPixelAt (x, y)) << x << ", " << y;
    }

    auto changedShare = [&] (juce::Rectangle<int> area)
    { return ui_test::changedShare (picture, background, area); };
    struct Row
    {
        const char* what;
        juce::Rectangle<int> area;
    };
    // Knob areas without their value boxes; the gate's track is the input meter's area.
    const Row rows[] = {{"threshold knob", {38, 164, 107, 100}},
                        {"makeup knob", {472, 164, 107, 100}},
                        {"low gain knob", {62, 370, 52, 50}},
                        {"low freq knob", {62, 474, 52, 50}},
                        {"peak gain knob", {228, 370, 52, 50}},
                        {"peak freq knob", {228, 474, 52, 50}},
                        {"peak Q knob", {332, 474, 52, 50}},
                        {"high gain knob", {502, 370, 52, 50}},
                        {"high freq knob", {502, 474, 52, 50}},
                        {"bus knob", {683, 250, 52, 50}},
                        {"gate over input meter", {692, 333, 36, 200}},
                        {"compressor key", {69, 119, 46, 30}},
                        {"equaliser key", {332, 332, 46, 30}},
                        {"pre-process key", {690, 133, 46, 30}},
                        {"send bypass key", {690, 183, 46, 30}},
                        {"limit switch", {159, 281, 29, 16}},
                        {"direction switch", {431, 337, 29, 16}},
                        {"gain-reduction meter", {216, 157, 201, 135}}};
    for (const auto& row : rows)
        EXPECT_GT (changedShare (row.area), 0.2) << row.what;

    // Value boxes under the knobs and the gate, the preset box over its recess, the two texts.
    const Row texts[] = {{"preset box", {217, 112, 202, 24}},
                         {"makeup value", {493, 272, 65, 18}},
                         {"gate value", {684, 533, 52, 16}},
                         {"version", {720, 580, 72, 15}},
                         {"manual link", {533, 116, 80, 20}}};
    for (const auto& row : texts)
        EXPECT_GT (changedShare (row.area), 0.05) << row.what;

    EXPECT_TRUE (ui_test::writeEditorPicture (
        picture, juce::File (QUORRIN_EDITOR_PICTURE_DIR).getChildFile ("send2-editor.png")));
}
