#include "Receiver2Edition.h"
#include "EditorPicture.h"
#include "EditorTestSupport.h"
#include "Receiver2Artwork.h"

#include <gtest/gtest.h>

// The editor with default settings, drawn headless, checked at the places that show the
// layout, and written for a person to look at: into the build tree, and also to the path in
// QUORRIN_PICTURE_OUT when set. The README's picture comes from:
//   QUORRIN_PICTURE_OUT=$PWD/docs/images/receiver2-editor.png
//   build/receiver2/editor/tests/quorrin_receiver2_editor_tests --gtest_filter='ReceiverEditorPicture.*'
TEST (ReceiverEditorPicture, DrawsTheBackgroundAndEveryControlInItsRectangle)
{
    receiver2_test::Receiver receiver{receiver2::edition ()};
    QuorrinReceiverProcessorEditor editor (*receiver.processor, receiver2Artwork ());
    const auto picture = editor_test::render (editor);
    ASSERT_TRUE (editor.isBackgroundLoaded ());

    // The background as drawn with no control on it.
    const auto background = receiver2Artwork ().loadImage ("quorrinBGv2_png").rescaled (800, 600);
    ASSERT_TRUE (background.isValid ());
    const auto windowColour = juce::LookAndFeel_V4 ().findColour (juce::ResizableWindow::backgroundColourId);
    EXPECT_NE (picture.getPixelAt (10, 10), windowColour) << "background picture drawn";
    EXPECT_EQ (picture.getPixelAt (10, 10), background.getPixelAt (10, 10));

    // Each control drew over a good part of its own rectangle.
    auto changedShare = [&] (juce::Rectangle<int> area)
    { return ui_test::changedShare (picture, background, area); };
    // Images cover much of their rectangle; the boxes sit on recesses drawn in the
    // background, so there only their text differs.
    struct Row
    {
        const char* what;
        juce::Rectangle<int> area;
        double minShare;
    };
    const Row rows[] = {{"sync key", {67, 130, 46, 30}, 0.2},
                        {"bypass key", {67, 183, 46, 30}, 0.2},
                        {"receiver knob", {63, 248, 52, 54}, 0.2},
                        {"level meter", {69, 329, 36, 200}, 0.2},
                        {"attack knob", {249, 154, 52, 54}, 0.2},
                        {"release knob", {249, 259, 52, 54}, 0.2},
                        {"VU meter", {379, 183, 201, 135}, 0.2},
                        {"meter switch", {465, 329, 29, 16}, 0.2},
                        {"amount knob", {622, 187, 107, 108}, 0.2},
                        {"carve key", {456, 387, 46, 30}, 0.2},
                        {"carve freq knob", {248, 482, 52, 54}, 0.2},
                        {"carve depth knob", {453, 482, 52, 54}, 0.2},
                        {"carve width knob", {646, 482, 52, 54}, 0.2},
                        {"preset box", {379, 115, 202, 24}, 0.03},
                        {"lookahead box", {644, 140, 64, 18}, 0.03},
                        {"amount value box", {622, 295, 107, 18}, 0.03},
                        {"threshold value box", {61, 529, 52, 16}, 0.03}};
    for (const auto& row : rows)
        EXPECT_GT (changedShare (row.area), row.minShare) << row.what;

    // Nothing is drawn outside the controls: a bare stretch of panel is the background's.
    EXPECT_EQ (changedShare ({160, 380, 40, 60}), 0.0) << "bare panel";

    EXPECT_TRUE (ui_test::writeEditorPicture (
        picture, juce::File (QUORRIN_EDITOR_PICTURE_DIR).getChildFile ("receiver2-editor.png")));
}
